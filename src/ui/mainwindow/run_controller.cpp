#include "mainwindow/run_controller.h"

#include "canvas/canvas_view.h"
#include "document/document_state.h"
#include "draw/canvas_drawing.h"
#include "qt_core_types.h"
#include "render/part_painter.h"
#include "render/welcome_banner.h"
#include "sim/simulator.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {
constexpr int kCalibrationMs = 2000;
const QString TickRateKey = QStringLiteral("debugger/ticksPerSecond");
// A burst of ticks at a chosen rate catches up at most this many after a stall.
constexpr int MaxCatchUp = 50;
} // namespace

RunController::RunController(Simulator &sim, const EditorText &program, const Buttons &buttons,
                             QComboBox *speedBox, CanvasView *canvas, QObject *parent)
    : QObject(parent), m_sim(sim), m_program(program), m_buttons(buttons), m_speedBox(speedBox),
      m_canvasView(canvas) {
    setObjectName(QStringLiteral("runController"));
    m_frameTimer = new QTimer(this);
    m_frameTimer->setObjectName(QStringLiteral("frameTimer"));
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    m_calibrationTimer = new QTimer(this);
    m_calibrationTimer->setObjectName(QStringLiteral("calibrationTimer"));
    m_calibrationTimer->setSingleShot(true);
    m_calibrationTimer->setInterval(kCalibrationMs);
    connect(m_frameTimer, &QTimer::timeout, this, [this] { tick(); });
    connect(m_calibrationTimer, &QTimer::timeout, this, [this] { calibrationTimeout(); });

    connect(m_buttons.run, &QPushButton::clicked, this, [this] { run(); });
    connect(m_buttons.pause, &QPushButton::clicked, this, [this] { m_sim.pause(); });
    connect(m_buttons.cont, &QPushButton::clicked, this, [this] { m_sim.resume(); });
    connect(m_buttons.stop, &QPushButton::clicked, this, [this] { m_sim.stop(); });
    connect(m_buttons.step, &QPushButton::clicked, this, [this] {
        emit stepAsked();
        m_sim.step();
    });
    connect(m_speedBox, &QComboBox::activated, this,
            [this](int index) { chooseTickRate(m_speedBox->itemData(index).toInt()); });

    m_sim.runState().minimized = false;
    m_sim.runState().paused = false;
    m_buttonsChanged = m_sim.buttonsChanged.add([this] { refreshButtons(); });
    refreshButtons();
    // Input anywhere in the application may change the circuit (a button, a
    // key, a knob, a capture started in an instrument window); whatever else
    // changes what the canvas shows is seen by the repaint it asks for.
    qApp->installEventFilter(this);
}

RunController::~RunController() {
    qApp->removeEventFilter(this);
}

void RunController::stop() {
    qApp->removeEventFilter(this);
    m_frameTimer->stop();
    m_calibrationTimer->stop();
}

void RunController::run() {
    emit aboutToRun();
    m_sim.run(m_program.lines());
    emit runStarted();
}

void RunController::refreshButtons() {
    wakeFrameClock(); // a run started, paused, stepped or stopped
    const RunButtons &b = m_sim.buttons();
    m_buttons.run->setEnabled(b.run);
    m_buttons.pause->setEnabled(b.pause);
    m_buttons.cont->setEnabled(b.cont);
    m_buttons.stop->setEnabled(b.stop);
    m_buttons.step->setEnabled(b.step);
}

void RunController::startCalibration() {
    if (m_started) return;
    m_started = true;
    // The banner covers the canvas's client area at start-up; the calibration
    // frames paint it off-screen to measure how fast this machine paints.
    const QSize client = m_canvasView->viewport()->size();
    m_banner = m_sim.canvas().newObject(10, 10, std::max(1, client.width() - 20),
                                        std::max(1, client.height() - 20), ShapeRectangle);
    draw::styleWelcomeBanner(*m_banner);
    auto bitmap = std::make_shared<QImage>(client.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    m_sim.calibrationPainter = [this, bitmap] {
        QPainter p(bitmap.get());
        m_canvasView->PaintCanvas(p, bitmap->rect());
    };
    m_sim.startCalibration();
    m_calibrationTimer->start();
    m_frameClock.start();
    m_lastFrameNs = 0;
    m_frameTimer->setInterval(0);
    m_frameTimer->start();
}

void RunController::calibrationTimeout() {
    m_calibrationTimer->stop();
    m_sim.calibrationTimeout();
    m_sim.calibrationPainter = nullptr;
    if (m_banner) {
        m_sim.canvas().removeObject(m_banner);
        m_banner = nullptr;
        // A circuit opened from the command line arrived under the banner,
        // which spans the view from its corner: only now can it be brought into view.
        m_canvasView->showCircuit();
    }
    applyTickRate();
    emit calibrated();
}

void RunController::tick() {
    const qint64 now = m_frameClock.nsecsElapsed();
    if (m_sim.tickRate() > 0 && !m_sim.calibrating()) {
        tickAtChosenRate(now);
    } else {
        const double deltaTime = double(now - m_lastFrameNs) * 1e-9;
        m_lastFrameNs = now;
        m_sim.tick(deltaTime, double(now) * 1e-9);
    }
    emit ticked();
    if (m_sim.atRest()) m_frameTimer->stop();
}

void RunController::wakeFrameClock() {
    if (!m_started || m_canvasDragging || m_frameTimer->isActive()) return;
    restartPacing();
    m_frameTimer->start();
}

void RunController::canvasDragStarted() {
    m_canvasDragging = true;
    m_frameTimer->stop();
    m_canvasView->holdRepaints();
}

void RunController::canvasDragEnded() {
    m_canvasDragging = false;
    m_canvasView->releaseRepaints();
    wakeFrameClock();
}

void RunController::windowStateChanged(bool minimized) {
    if (minimized)
        m_sim.windowMinimized();
    else
        m_sim.windowRestored();
    wakeFrameClock();
}

bool RunController::eventFilter(QObject *watched, QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: wakeFrameClock(); break;
    case QEvent::Paint:
        if (watched == m_canvasView->viewport()) wakeFrameClock();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, e);
}

// ------------------------------------------------------------ tick rate

void RunController::chooseTickRate(int perSecond) {
    int index = m_speedBox->findData(perSecond);
    if (index < 0) {
        perSecond = 0;
        index = m_speedBox->findData(0);
    }
    m_speedBox->setCurrentIndex(index);
    m_sim.setTickRate(perSecond);
    applyTickRate();
    if (m_tickRateSettings) m_tickRateSettings->setValue(TickRateKey, perSecond);
}

void RunController::rememberTickRateIn(QSettings *settings) {
    m_tickRateSettings = nullptr; // restoring is no new choice to keep
    if (settings) {
        bool ok = false;
        const int kept = settings->value(TickRateKey).toInt(&ok);
        chooseTickRate(ok ? kept : 0);
    }
    m_tickRateSettings = settings;
}

void RunController::applyTickRate() {
    if (m_sim.calibrating()) return; // calibration sets the clock when it ends
    const int rate = m_sim.tickRate();
    m_frameTimer->setInterval(rate > 0 ? std::max(1, 1000 / rate)
                                       : std::max(0, m_sim.sleepLength()));
    restartPacing();
    wakeFrameClock();
}

void RunController::restartPacing() {
    m_lastFrameNs = m_frameClock.isValid() ? m_frameClock.nsecsElapsed() : 0;
    m_rateStartNs = m_lastFrameNs;
    m_rateDone = 0;
}

void RunController::tickAtChosenRate(qint64 nowNs) {
    // A steady rate whatever the timer's jitter: run the ticks that are due.
    // Each lasts 1 ms of simulated time, so a motor turns per tick as it does
    // at the real-time rate, only slower to watch.
    const qint64 rate = m_sim.tickRate();
    qint64 due = (nowNs - m_rateStartNs) * rate / 1'000'000'000 - m_rateDone;
    if (due < 0 || due > MaxCatchUp) {
        // A stall (a busy machine, a window that stopped the clock) or a clock
        // that went back: what is owed is forgiven, never run in one burst nor
        // waited out, and the rate counts afresh from now.
        due = std::clamp<qint64>(due, 0, MaxCatchUp);
        m_rateStartNs = nowNs;
        m_rateDone = 0;
    } else {
        m_rateDone += due;
        // Whole seconds leave the reckoning, so its product never grows.
        m_rateStartNs += m_rateDone / rate * 1'000'000'000;
        m_rateDone %= rate;
    }
    for (qint64 i = 0; i < due; ++i) {
        ++m_rateTicks;
        m_sim.tick(0.001, double(m_rateTicks) * 0.001);
    }
    m_lastFrameNs = nowNs;
}

// -------------------------------------------------------------- painting

void RunController::drawObject(CanvasObject *object, QPainter &painter, const QRect &r) {
    if (object == m_banner) {
        drawWelcomeBanner(painter, object, r);
        return;
    }
    paintPartBody(painter, m_sim.circuit(), object, r);
}

void RunController::drawWelcomeBanner(QPainter &p, const CanvasObject *o, const QRect &r) {
    render::paintWelcomeBanner(p, *o, r);
}
