#pragma once
// The instrument windows (the oscilloscope and the single-channel one): a
// click on an instrument opens its window once the double-click time has
// passed without a second click, the context menu opens it at once, and it
// hides when its part goes.

#include <QObject>

class CanvasObject;
class CanvasView;
class Circuit;
class Editing;
class QTimer;
class QWidget;

class InstrumentWindows : public QObject {
    Q_OBJECT
public:
    InstrumentWindows(Circuit &circuit, Editing &editing, CanvasView *canvas, QObject *parent);

    // The windows, made by the program entry; a scope window is placed beside
    // `anchor`, keeping `keepClear` in sight.
    void setWindows(QWidget *oscilloscope, QWidget *audioAnalyser, QWidget *anchor,
                    QWidget *keepClear);
    // A click on a canvas object (the canvas's own click).
    void objectClicked(CanvasObject *item);
    // The window a click scheduled (a PendingWindow), or none.
    int pendingWindow() const { return m_pendingWindow; }
    void openPendingWindow();
    void open(int kind);
    // A window scheduled by a first click never opens (a second click came).
    void cancelPending();
    void hide(int kind);
    // Hides each window whose part is not on the canvas any more.
    void hideOrphans();

signals:
    // A point of a scope trace names the program row that made it.
    void lineChosen(int row);

private:
    Circuit &m_circuit;
    Editing &m_editing;
    CanvasView *m_canvasView;
    QWidget *m_oscilloscopeWindow = nullptr;
    QWidget *m_audioAnalyserWindow = nullptr;
    QTimer *m_doubleClickTimer;
    int m_pendingWindow = 0;
};
