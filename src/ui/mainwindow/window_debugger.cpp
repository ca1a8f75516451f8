// The main window's debugger controls: the Step button, the speed control, the
// gutter's breakpoints, the highlighted next line, the variables panel and the
// checker's marks in the editor. All of it shows simulator state.
#include "mainwindow/findings_list.h"
#include "mainwindow/main_window.h"
#include "mainwindow/message_view_sync.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/variables_panel.h"
#include "qt_core_types.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {
// The panel and the highlight follow a running program ten times a second:
// enough to read, and each refresh repaints the editor and the table, which
// costs the running window more than the ticks themselves. A pause or a step
// shows at once.
constexpr qint64 RefreshNs = 100'000'000;
constexpr qint64 PanelRefreshNs = 250'000'000;
const QString TickRateKey = QStringLiteral("debugger/ticksPerSecond");
// A burst of ticks at a chosen rate catches up at most this many after a stall.
constexpr int MaxCatchUp = 50;
} // namespace

void MainWindow::buildDebugControls() {
    speedBox = new QComboBox(speedBar);
    speedBox->setObjectName(QStringLiteral("speedBox"));
    speedBox->setToolTip(QStringLiteral("运行速度：标准速度由启动时的测速决定；"
                                        "固定速度在每台电脑上一样快，1 拍 = 1 毫秒的电机转动"));
    for (int rate : ChoosableTickRates) speedBox->addItem(qtText(tickRateName(rate)), rate);
    speedBox->setCurrentIndex(speedBox->findData(0));
    speedBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    speedBox->setFocusPolicy(Qt::TabFocus);
    auto *label = new QLabel(QStringLiteral("运行速度"), speedBar);
    label->setBuddy(speedBox);
    speedBar->layout()->addWidget(label);
    speedBar->layout()->addWidget(speedBox);
    static_cast<QHBoxLayout *>(speedBar->layout())->addStretch(1);

    checkTimer = new QTimer(this);
    checkTimer->setObjectName(QStringLiteral("checkTimer"));
    checkTimer->setSingleShot(true);
    checkTimer->setInterval(400);

    connect(stepButton, &QPushButton::clicked, this, [this] {
        m_stepAsked = true;
        m_sim.step();
    });
    connect(speedBox, &QComboBox::activated, this,
            [this](int index) { chooseTickRate(speedBox->itemData(index).toInt()); });
    // The editor holds the breakpoints on the text as it stands; the
    // simulator gets them as lines of the program it runs.
    programEditor->onGutterClicked = [this](int line) {
        std::set<int> b = programEditor->breakpoints();
        if (!b.erase(line)) b.insert(line);
        programEditor->setBreakpoints(b);
        m_sim.setBreakpoints(programEditor->breakpointsInRunLines());
    };
    programEditor->onBreakpointsMoved = [this](const std::set<int> &) {
        m_sim.setBreakpoints(programEditor->breakpointsInRunLines());
    };
    // The marks follow the text as it is typed; Run shows the same findings.
    connect(programEditor, &QPlainTextEdit::textChanged, checkTimer,
            [this] { checkTimer->start(); });
    connect(checkTimer, &QTimer::timeout, this, [this] {
        const auto findings = checkProgram(lines(), true);
        programEditor->setFindings(findings);
        findingsList->showFindings(findings);
    });
}

void MainWindow::chooseTickRate(int perSecond) {
    int index = speedBox->findData(perSecond);
    if (index < 0) {
        perSecond = 0;
        index = speedBox->findData(0);
    }
    speedBox->setCurrentIndex(index);
    m_sim.setTickRate(perSecond);
    applyTickRate();
    if (m_tickRateSettings) m_tickRateSettings->setValue(TickRateKey, perSecond);
}

void MainWindow::rememberTickRateIn(QSettings *settings) {
    m_tickRateSettings = nullptr; // restoring is no new choice to keep
    if (settings) {
        bool ok = false;
        const int kept = settings->value(TickRateKey).toInt(&ok);
        chooseTickRate(ok ? kept : 0);
    }
    m_tickRateSettings = settings;
}

void MainWindow::applyTickRate() {
    if (m_sim.calibrating()) return; // calibration sets the clock when it ends
    const int rate = m_sim.tickRate();
    frameTimer->setInterval(rate > 0 ? std::max(1, 1000 / rate) : std::max(0, m_sim.sleepLength()));
    restartPacing();
    wakeFrameClock();
}

void MainWindow::restartPacing() {
    m_lastFrameNs = m_frameClock.isValid() ? m_frameClock.nsecsElapsed() : 0;
    m_rateStartNs = m_lastFrameNs;
    m_rateDone = 0;
}

void MainWindow::tickAtChosenRate(qint64 nowNs) {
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

void MainWindow::refreshDebugView(bool force) {
    const bool paused = m_sim.runState().running && m_sim.runState().paused;
    if (!m_sim.runState().running && programEditor->runLinesActive()) {
        // The run is over: the text is the program again, line for line.
        programEditor->endRunLines();
        m_sim.setBreakpoints(programEditor->breakpoints());
        force = true;
    }
    // A step that has run, or the moment a run pauses, shows at once.
    if (m_stepAsked && !m_sim.stepPending()) {
        m_stepAsked = false;
        force = true;
    }
    if (paused != m_shownPaused) force = true;
    const qint64 now = m_frameClock.isValid() ? m_frameClock.nsecsElapsed() : 0;
    if (!force && now - m_lastDebugRefreshNs < RefreshNs) return;
    m_lastDebugRefreshNs = now;
    // The pane's batch would show the breakpoint's message up to a frame late;
    // a paused run shows it with the highlighted line.
    if (force) m_messageSync->flush();
    m_shownPaused = paused;
    programEditor->setCurrentLine(programEditor->lineNowOf(m_sim.nextEditorLine()), paused);
    // The panel follows a running program more slowly than the highlight: a
    // counter changing ten times a second cannot be read anyway, and each
    // repaint of the table costs more than the editor's two lines. A panel
    // dragged shut behind the splitter costs nothing; it catches up at the
    // next refresh once it is opened again.
    if (!force && now - m_lastPanelRefreshNs < PanelRefreshNs) return;
    m_lastPanelRefreshNs = now;
    if (!variablesPanel->visibleRegion().isEmpty())
        variablesPanel->showRows(registerRows(m_sim.regs(), m_sim.registersBeforeStep()));
}
