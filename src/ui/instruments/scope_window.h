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
#include "sim/scope_readout.h"
#include "sim/scope_view.h"
#include "sim/trace_export.h"
#include "sim/trace_measure.h"

#include <QTimer>
#include <QWidget>

class InstrumentTraces;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableWidget;
class Simulator;
class TracePlot;
enum class PartClass : quint8;

class ScopeWindow : public QWidget {
    Q_OBJECT
public:
    // How often a shown window looks for new points.
    static constexpr int PollInterval = 40;

    ScopeWindow(InstrumentTraces &traces, int bands, const QString &caption,
                QWidget *parent = nullptr);
    // The window names its traces after the probes' nets of this instrument.
    void setSource(Simulator *sim, PartClass instrument);

    InstrumentTraces &traces() const { return m_traces; }
    const ScopeScrollModel &scrollModel() const { return m_scroll; }

    void startCapture();
    void stopCapture();
    void clearCapture();

    // Shows whatever changed in the traces since the last look; cheap when
    // nothing did.
    void refresh();

    ScopeView &view() { return m_view; }
    // Simulated seconds per tick, for times and exports.
    double tickSeconds() const { return m_tickSeconds; }
    void setTickSeconds(double s) { m_tickSeconds = s; }

    // What the measurement table covers.
    using Range = scope_readout::MeasureRange;
    void setMeasureRange(Range r);
    void setPageWidth(qint64 width);
    void setRollMode(bool on);
    void showCursors(bool on);

    // The point a click chose: the read-out names it and the program line that
    // made it, and lineChosen asks the editor to show that line.
    void choosePoint(int band, qint64 position, int x = -1);
    // Writes the recording (or, for Png, a picture of the window); false with
    // a Chinese message when the file cannot be written. The recording stays.
    enum class Export { Csv, Vcd, Png };
    bool exportTo(const QString &path, Export format, QString *error);
    ExportSource exportSource() const;

    // Opens beside `anchor` (never over it) the first time, then where the
    // user left it; the place, size and roll mode are kept between sessions.
    // Where the screen leaves no room beside it, the window goes over the
    // anchor's canvas, narrowed if need be to stay clear of `keepClear` (the
    // program editor, whose line a click on an edge selects).
    void rememberPlaceBeside(QWidget *anchor, QWidget *keepClear = nullptr);

    TracePlot *canvas = nullptr;
    QLabel *readout = nullptr;
    QTableWidget *measureTable = nullptr;
    QComboBox *zoomBox = nullptr;
    QComboBox *rangeBox = nullptr;
    QCheckBox *rollBox = nullptr;
    QCheckBox *cursorBox = nullptr;
    QCheckBox *triggerBox = nullptr;
    QComboBox *triggerTrace = nullptr;
    QComboBox *triggerKind = nullptr;
    QDoubleSpinBox *triggerLevel = nullptr;
    QCheckBox *triggerSingle = nullptr;
    QPushButton *exportButton = nullptr;

Q_SIGNALS:
    // An editor row (counted from 0) whose program line made the chosen point.
    void lineChosen(int row);

public:
    QScrollBar *ScrollBar = nullptr;
    QPushButton *runButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *clearButton = nullptr;
    // Says that a long recording has dropped its oldest points; hidden until then.
    QLabel *droppedLabel = nullptr;

protected:
    void moveEvent(QMoveEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void recomputeScrollBar();
    void showScrollBar();
    void scrollBarAction(int action);
    void showPageAt(int position);
    void buildTools(int bands);
    void applyTrigger();
    void updateLabels();
    void updateMeasurements();
    void exportAs(Export format);
    void savePlace();
    int bottomHeight() const;

    InstrumentTraces &m_traces;
    ScopeView m_view{m_traces};
    Simulator *m_sim = nullptr;
    PartClass m_instrument{};
    double m_tickSeconds = 0.001;
    Range m_range = Range::Page;
    int m_bands = 1;
    QWidget *m_keepClear = nullptr;
    QWidget *m_anchor = nullptr;
    bool m_placed = false;
    scope_readout::MeasureTable m_table;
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
