#pragma once
// The two recording instrument windows. Each shows one InstrumentTraces kept by
// the simulator and forwards its buttons to it; the window keeps nothing of the
// recording itself, only the scroll bar's placement.
//
// The windows are created once, hidden, and only shown and hidden afterwards;
// closing one hides it and capturing goes on. They look for changes on a light
// timer while shown (one comparison of the traces' revision when nothing
// happened), so the tick never waits on a repaint.

#include "instruments/scope_scroll.h"

#include <QTimer>
#include <QWidget>

class InstrumentTraces;
class QLabel;
class QPushButton;
class QScrollBar;
class Simulator;
class TracePlot;

class ScopeWindow : public QWidget {
    Q_OBJECT
public:
    // How often a shown window looks for new points.
    static constexpr int PollInterval = 40;

    ScopeWindow(InstrumentTraces &traces, int bands, const QString &caption,
                QWidget *parent = nullptr);

    InstrumentTraces &traces() const { return m_traces; }
    const ScopeScrollModel &scrollModel() const { return m_scroll; }

    void startCapture();
    void stopCapture();
    void clearCapture();

    // Shows whatever changed in the traces since the last look; cheap when
    // nothing did.
    void refresh();

    TracePlot *Chart = nullptr;
    QScrollBar *ScrollBar = nullptr;
    QPushButton *runButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *clearButton = nullptr;
    // Says that a long recording has dropped its oldest points; hidden until then.
    QLabel *droppedLabel = nullptr;

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void recomputeScrollBar();
    void showScrollBar();
    void scrollBarAction(int action);
    void showPageAt(int position);

    InstrumentTraces &m_traces;
    ScopeScrollModel m_scroll;
    QWidget *m_panel = nullptr;
    QTimer m_poll;
    quint64 m_seen = 0;
    bool m_seenAny = false;
    int m_firstKeptSeen = 0;
};

// The oscilloscope: eight probes, eight bands.
class OscilloscopeWindow : public ScopeWindow {
    Q_OBJECT
public:
    explicit OscilloscopeWindow(Simulator &sim, QWidget *parent = nullptr);
};

// The audio analyser, which presents itself as a single-channel oscilloscope.
class AudioAnalyserWindow : public ScopeWindow {
    Q_OBJECT
public:
    explicit AudioAnalyserWindow(Simulator &sim, QWidget *parent = nullptr);
};
