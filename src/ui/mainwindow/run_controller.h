#pragma once
// Running the program: the Run, Pause, Continue, Stop and Step buttons, the
// speed control, the frame clock that ticks the simulator, the start-up
// calibration under the welcome banner, and the rest the clock takes when
// nothing can change.

#include "base/observers.h"

#include <QElapsedTimer>
#include <QObject>

class CanvasObject;
class CanvasView;
class EditorText;
class QComboBox;
class QPainter;
class QPushButton;
class QRect;
class QSettings;
class QTimer;
class Simulator;

class RunController : public QObject {
    Q_OBJECT
public:
    struct Buttons {
        QPushButton *run, *pause, *cont, *stop, *step;
    };
    RunController(Simulator &sim, const EditorText &program, const Buttons &buttons,
                  QComboBox *speedBox, CanvasView *canvas, QObject *parent);
    ~RunController() override;

    // The Run button: the program editor's lines to the simulator.
    void run();
    // At the window's first showing.
    void startCalibration();
    void calibrationTimeout();
    void tick();
    // Starts the frame clock again after a rest (see Simulator::atRest). Any
    // input to the application and every run control call it; a rest never
    // costs a tick that would have changed something.
    void wakeFrameClock();
    // The speed control's choice, as if picked there; a rate it does not offer
    // picks the calibrated one.
    void chooseTickRate(int perSecond);
    // Keeps the chosen speed in `settings` (which must outlive the window) and
    // restores the one kept there, so a class keeps its speed across starts.
    // Without it (as in tests) nothing is remembered.
    void rememberTickRateIn(QSettings *settings);
    // A canvas drag stands the simulation still and merges its repaints into one.
    void canvasDragStarted();
    void canvasDragEnded();
    void windowStateChanged(bool minimized);
    // Stands the clock still for good, before the window goes.
    void stop();

    // Draws one canvas object: the welcome banner, or a part's body.
    void drawObject(CanvasObject *object, QPainter &painter, const QRect &r);
    CanvasObject *welcomeBanner() const { return m_banner; }
    // Started with the calibration; the debugger's refreshes are paced by it.
    const QElapsedTimer &frameClock() const { return m_frameClock; }

signals:
    // Around the simulator's run, so the debugger can ready the editor and
    // then show what the run found.
    void aboutToRun();
    void runStarted();
    void stepAsked();
    // After each frame's ticks, never from inside one.
    void ticked();
    // The welcome banner has gone and the clock runs at its measured pace.
    void calibrated();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void refreshButtons();
    void applyTickRate();
    // The frame clock goes on from now: no time passed while it stood still
    // (a drag, a rest) is owed to the tick rate or to deltaTime.
    void restartPacing();
    void tickAtChosenRate(qint64 nowNs);
    void drawWelcomeBanner(QPainter &p, const CanvasObject *o, const QRect &r);

    Simulator &m_sim;
    const EditorText &m_program;
    Buttons m_buttons;
    QComboBox *m_speedBox;
    CanvasView *m_canvasView;
    QTimer *m_frameTimer;
    QTimer *m_calibrationTimer;
    CanvasObject *m_banner = nullptr;
    bool m_started = false;
    bool m_canvasDragging = false; // the frame clock stands still for the drag
    QElapsedTimer m_frameClock;
    qint64 m_lastFrameNs = 0;
    qint64 m_rateStartNs = 0;
    qint64 m_rateDone = 0;  // ticks run at the chosen rate since m_rateStartNs
    qint64 m_rateTicks = 0; // ticks run at a chosen rate: their simulated time
    QSettings *m_tickRateSettings = nullptr;
    Subscription m_buttonsChanged;
};
