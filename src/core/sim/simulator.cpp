#include "sim/simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

Simulator::Simulator(Clock *clock) {
    if (!clock) {
        m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    m_clock = clock;
    m_counterFrequency = m_clock->frequency();
    m_interpreter = std::make_unique<StatementExecutor>(m_program, m_regs, m_circuit, *m_clock,
                                                        m_messages, *m_sound);
}

Simulator::~Simulator() = default;

void Simulator::setButtons(bool run, bool pause, bool cont, bool stop) {
    const RunButtons b{run, pause, cont, stop, cont};
    if (b == m_buttons) return;
    m_buttons = b;
    buttonsChanged.notify();
}

// ------------------------------------------------------------ run control

void Simulator::run(const std::vector<std::string> &editorLines) {
    // The checker only talks: its findings come before "开始", and a missing
    // header or microcontroller is named, but what runs is decided below alone.
    m_findings = checkProgram(editorLines, m_circuit.mcu() != nullptr);
    m_messages.clear();
    if (m_findingsInPane)
        for (const ProgramFinding &f : m_findings) m_messages.appendLine(formatFinding(f));
    if (!m_circuit.mcu()) return;
    m_program.buildProgramTable(editorLines);
    // The header is the first row, in editor order, numbered 0 or more.
    if (m_program.findLine(0) < 0) return;
    static const std::u32string header = U"VAREDUD";
    if (std::u32string(m_program.buffer().text.data()) != header) return;
    m_messages.appendLine("开始");
    m_regs.gosubDepth = 0;
    m_regs.currentLine = 1;
    m_regs.keyOffset = 0;
    m_regs.vars.fill(0);
    m_run.paused = false;
    m_run.stopRequested = false;
    m_run.running = true;
    m_regs.waiting = false;
    m_standingLine = {};
    m_debug.reason = PauseReason::None;
    m_debug.stepPending = false;
    m_debug.resumeRow = -1;
    m_debug.lastRow = -1;
    m_debug.before = m_regs;
    setButtons(false, true, false, true);
    m_sound->prepare();
}

// Stop stays enabled while paused: a breakpoint inside a loop pauses again
// at once after Continue, so a run paused there could otherwise never end.
void Simulator::pause() {
    m_run.paused = true;
    m_debug.reason = PauseReason::Button;
    setButtons(false, false, true, true);
}

void Simulator::resume() {
    m_run.paused = false;
    m_debug.stepPending = false;
    setButtons(false, true, false, true);
}

void Simulator::stop() {
    if (!m_run.running) return;
    m_run.stopRequested = true;
    m_debug.stepPending = false;
    setButtons(false, false, false, false);
}

void Simulator::finishRun() {
    m_run.running = false;
    m_regs.waiting = false;
    setButtons(true, false, false, false);
    m_messages.appendLine("结束");
    stopMotors();
    m_sound->silence();
}

void Simulator::stopMotors() {
    for (int p : {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7})
        if (PinRecord *rec = m_circuit.mcuPin(p)) m_circuit.stageDigitalOut(rec, 0);
}

// ------------------------------------------------------------------- tick

void Simulator::tick(double deltaTime, double newTime) {
    if (m_calibrating) {
        calibrationFrame();
        return;
    }
    ++m_ticks;
    const std::uint64_t repaints = canvas().repaintRequestCount();
    m_circuit.clearPending();
    m_tickLine = m_run.running ? m_standingLine : ProgramLine{};
    StepContext ctx{m_circuit, m_motorRate, &m_scopeTraces, &m_audioTraces};
    // Index loop: a step never adds or removes parts, but stays safe if it did.
    const auto &parts = m_circuit.parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part *p = parts[i].part;
        if (p->kind == PartClass::Microcontroller)
            executeStep(static_cast<Microcontroller *>(p), deltaTime, newTime);
        else
            stepPart(ctx, p, deltaTime, newTime);
    }
    const bool pinsChanged = m_circuit.commitPending();
    m_scopeTraces.recordLine(m_tickLine);
    m_audioTraces.recordLine(m_tickLine);
    const bool quiet = !pinsChanged && repaints == canvas().repaintRequestCount();
    m_quietTicks = quiet ? std::min(m_quietTicks + 1, 1 << 20) : 0;
}

bool Simulator::atRest() const {
    // Two quiet ticks: a part that saw a change in the first (a flip-flop's
    // remembered clock) has settled by the second.
    if (m_calibrating || m_run.running || m_quietTicks < 2 || m_scopeTraces.capturing() ||
        m_audioTraces.capturing())
        return false;
    for (const auto &pair : m_circuit.parts())
        if (pair.part->kind == PartClass::LcdModule &&
            static_cast<const LcdModule *>(pair.part)->controller.blinkArmed)
            return false;
    return true;
}

void Simulator::executeStep(Microcontroller *, double, double) {
    // Paused or minimized: nothing runs and no wait counts down, except the one
    // step asked for while paused. A stop request is served at the first step
    // while not minimized, paused or not.
    if (m_run.minimized || !m_run.running) return;
    if (m_run.stopRequested) {
        m_run.stopRequested = false;
        finishRun();
        return;
    }
    const bool stepping = m_run.paused && m_debug.stepPending;
    if (m_run.paused && !stepping) return;
    // An explicit step runs the statement even on a breakpoint line.
    if (!stepping && pauseAtBreakpoint()) return;
    m_debug.stepPending = false;
    m_debug.before = m_regs;
    const bool statement = !m_regs.waiting;
    const bool goesOn = m_interpreter->step();
    // A wait stands in the row of its WAIT; a lookup that found nothing ends
    // the run and leaves no line.
    const int row = m_program.lastFoundRow();
    m_standingLine =
        row >= 0 && row < ProgramLine::NoRow
            ? ProgramLine{std::int16_t(m_program.row(row).numberValue), std::uint16_t(row)}
            : ProgramLine{};
    m_tickLine = m_standingLine;
    if (statement) {
        m_debug.lastRow = m_program.foundRow();
        m_debug.resumeRow = -1;
    }
    if (stepping) m_debug.reason = PauseReason::Step;
    if (!goesOn) finishRun();
}

// ---------------------------------------------------------------- debugger

bool Simulator::pauseAtBreakpoint() {
    if (m_debug.breakpoints.empty() || m_regs.waiting || m_regs.currentLine == 0) return false;
    const int row = m_program.findRow(m_regs.currentLine);
    if (row < 0 || row == m_debug.resumeRow || !m_debug.breakpoints.count(row + 1)) return false;
    m_debug.resumeRow = row;
    m_run.paused = true;
    m_debug.reason = PauseReason::Breakpoint;
    setButtons(false, false, true, true);
    // Named by its editor row, where the gutter shows the breakpoint's dot.
    m_messages.appendLine(fmt::format("第 {} 行：断点", row + 1));
    return true;
}

void Simulator::toggleBreakpoint(int editorLine) {
    if (editorLine < 1) return;
    if (!m_debug.breakpoints.erase(editorLine)) m_debug.breakpoints.insert(editorLine);
}

void Simulator::step() {
    if (!m_run.running || !m_run.paused) return;
    m_debug.stepPending = true;
}

int Simulator::nextEditorLine() const {
    if (!m_run.running) return 0;
    if (m_regs.waiting) return m_debug.lastRow + 1;
    if (m_regs.currentLine == 0) return 0;
    return m_program.findRow(m_regs.currentLine) + 1;
}

// ------------------------------------------------------------ calibration

void Simulator::startCalibration() {
    m_calibrating = true;
    m_calibrationFrames = 0;
    m_measuredFrameRate = 0.0f;
    m_counterFrequency = m_clock->frequency();
}

void Simulator::calibrationFrame() {
    if (m_calibrationFrames == 0) m_calibrationStart = m_clock->counter();
    if (calibrationPainter) calibrationPainter();
    ++m_calibrationFrames;
    const std::int64_t t1 = m_clock->counter();
    const std::int64_t elapsed = t1 - m_calibrationStart;
    if (elapsed > 0)
        m_measuredFrameRate =
            float(std::int64_t(m_calibrationFrames) * m_counterFrequency) / float(elapsed);
}

int Simulator::sleepLengthFor(double frameRate) {
    // 1000 / (rate / 15) / 10 ms, halves to even, then 1..10. Computed as the
    // equal 1500 / rate: the chained divisions lose the exact half in doubles
    // (1000 per second must give 1.5 and round to 2, not 1.4999... and 1).
    const double ms = 1500.0 / frameRate;
    const double r = std::nearbyint(ms);
    return int(std::clamp(r, 1.0, 10.0));
}

double Simulator::motorRateFor(double frameRate) {
    return std::clamp(0.4 * frameRate, 60.0, 300.0);
}

void Simulator::calibrationTimeout() {
    m_calibrating = false;
    if (m_measuredFrameRate > 0.0f) {
        m_sleepLength = sleepLengthFor(m_measuredFrameRate);
        m_motorRate = motorRateFor(m_measuredFrameRate);
    } else {
        // No frame was measured (the clock never fired in the 2 s): the formulas
        // would divide by zero, so keep the slowest pause and the start rate.
        m_sleepLength = 10;
        m_motorRate = 200.0;
    }
}
