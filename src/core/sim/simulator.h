#pragma once
// The simulator: owns the circuit, the program table, the interpreter registers,
// the run state and the calibration values, and runs the simulation tick.
//
// Timing model: the frame clock calls tick; each tick clears the
// pending pin list, steps every part once in part-list order (the
// microcontroller's step runs one VAREDUD statement) and commits. Every reading
// in a tick therefore sees the pin state the previous tick left, and a signal
// passes one part per tick.

#include "base/observers.h"
#include "basic/clock.h"
#include "basic/executor.h"
#include "basic/message_pane.h"
#include "basic/program_checker.h"
#include "basic/program_table.h"
#include "basic/registers.h"
#include "basic/sound_services.h"
#include "circuit/behaviours.h"
#include "circuit/circuit.h"
#include "sim/debugger.h"
#include "sim/instrument_traces.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RunState {
    bool running = false;
    bool paused = false;
    bool stopRequested = false;
    bool minimized = false;
};

// Enabled state of the Run, Pause, Continue, Stop and Step buttons. step is
// enabled exactly when Continue is.
struct RunButtons {
    bool run = true;
    bool pause = false;
    bool cont = false;
    bool stop = false;
    bool step = false;
    bool operator==(const RunButtons &) const = default;
};

class Simulator {
public:
    // Without a clock the system's is used.
    explicit Simulator(Clock *clock = nullptr);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    Circuit &circuit() { return m_circuit; }
    Canvas &canvas() { return m_circuit.canvas(); }
    ProgramTable &program() { return m_program; }
    InterpreterRegisters &regs() { return m_regs; }
    MessagePane &messages() { return m_messages; }
    RunState &runState() { return m_run; }
    const RunButtons &buttons() const { return m_buttons; }
    // What the checker found in the program at the last Run.
    const std::vector<ProgramFinding> &findings() const { return m_findings; }
    // Whether Run writes the findings to the message pane before "开始". A
    // front end that lists them on their own turns this off, so the pane
    // holds what the program printed.
    void setFindingsInPane(bool on) { m_findingsInPane = on; }
    Clock &clock() { return *m_clock; }

    SoundServices &sound() { return *m_sound; }
    // Not owned; null restores the silent default.
    void setSound(SoundServices *s) {
        m_sound = s ? s : &m_nullSound;
        m_interpreter->setSound(*m_sound);
    }
    // The statement executor that runs as the microcontroller's step.
    StatementExecutor &interpreter() { return *m_interpreter; }
    // The oscilloscope window's eight traces and the audio analysis window's one;
    // the windows show these and press their buttons on them.
    InstrumentTraces &scopeTraces() { return m_scopeTraces; }
    InstrumentTraces &audioTraces() { return m_audioTraces; }

    Observers<> buttonsChanged;

    // ---- run control (the window's Run, Pause, Continue and Stop buttons)
    // Builds the program table from the editor's lines and starts at line 1; does
    // nothing unless a microcontroller is placed and the first row is the header.
    void run(const std::vector<std::string> &editorLines);
    void pause();
    void resume();
    // Only a request: the run ends at the microcontroller's next step, so a
    // statement is never cut in half and "结束" follows the last one that ran.
    void stop();
    void finishRun();
    void stopMotors();
    // While the window is minimized the program stands still (no statement, no
    // WAIT countdown) but the parts keep stepping, as with Pause.
    void windowMinimized() { m_run.minimized = true; }
    void windowRestored() { m_run.minimized = false; }

    // ---- the debugger (see sim/debugger.h)
    // Breakpoints belong to editor lines (from 1) and survive Run.
    void toggleBreakpoint(int editorLine);
    void setBreakpoints(const std::set<int> &editorLines) { m_debug.breakpoints = editorLines; }
    const std::set<int> &breakpoints() const { return m_debug.breakpoints; }
    // While paused: the next tick runs one step (a statement or one step of a
    // wait), and the run is paused again.
    void step();
    bool stepPending() const { return m_debug.stepPending; }
    PauseReason pauseReason() const {
        return m_run.running && m_run.paused ? m_debug.reason : PauseReason::None;
    }
    // The editor line (from 1) of the statement that runs next, or of the one
    // whose wait is in progress; 0 when no run is active.
    int nextEditorLine() const;
    const InterpreterRegisters &registersBeforeStep() const { return m_debug.before; }
    // Ticks per second chosen by the student; 0 is the calibrated rate.
    void setTickRate(int perSecond) { m_debug.tickRate = std::max(0, perSecond); }
    int tickRate() const { return m_debug.tickRate; }

    // ---- the tick: one frame of the frame clock (see the timing model above)
    void tick(double deltaTime, double newTime);
    std::uint64_t tickCount() const { return m_ticks; }
    // Nothing would change at the next tick without an outside cause (a user's
    // action, Run, a capture): no program runs, no instrument records, and the
    // last ticks changed no pin and nothing shown, with no part changing by
    // time alone (a turning motor, the LCD's blinking cursor). A window may
    // stop its frame clock then, until such a cause comes.
    bool atRest() const;
    // The program line the microcontroller's step ran in the last tick, or the
    // one it stood in (waiting or paused); invalid when no program ran.
    ProgramLine tickLine() const { return m_tickLine; }

    // ---- calibration: for the first two seconds every frame only paints and is
    // counted; when the window's calibration timer fires, the measured frame rate
    // sets the frame clock's sleep length and the motors' rate.
    void startCalibration();
    bool calibrating() const { return m_calibrating; }
    // Paints the canvas off-screen during a calibration frame; set by the window.
    std::function<void()> calibrationPainter;
    void calibrationTimeout();
    // Skips calibration (headless runs and tests): keeps 10 ms and rate 200.
    void skipCalibration() { m_calibrating = false; }

    int sleepLength() const { return m_sleepLength; }
    double motorRate() const { return m_motorRate; }
    void setMotorRate(double r) { m_motorRate = r; }
    float measuredFrameRate() const { return m_measuredFrameRate; }
    int calibrationFrameCount() const { return m_calibrationFrames; }
    static int sleepLengthFor(double frameRate);
    static double motorRateFor(double frameRate);

private:
    void setButtons(bool run, bool pause, bool cont, bool stop);
    void calibrationFrame();
    void executeStep(Microcontroller *mcu, double deltaTime, double newTime);
    bool pauseAtBreakpoint();

    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock;
    Circuit m_circuit;
    ProgramTable m_program;
    InterpreterRegisters m_regs;
    MessagePane m_messages;
    std::vector<ProgramFinding> m_findings;
    bool m_findingsInPane = true;
    RunState m_run;
    RunButtons m_buttons;
    DebuggerState m_debug;
    SoundServices m_nullSound;
    SoundServices *m_sound = &m_nullSound;
    std::unique_ptr<StatementExecutor> m_interpreter;
    InstrumentTraces m_scopeTraces{8};
    InstrumentTraces m_audioTraces{1};
    std::uint64_t m_ticks = 0;
    int m_quietTicks = 0; // ticks in a row that changed nothing
    ProgramLine m_standingLine;
    ProgramLine m_tickLine;

    bool m_calibrating = false;
    int m_calibrationFrames = 0;
    std::int64_t m_calibrationStart = 0;
    std::int64_t m_counterFrequency = 1;
    float m_measuredFrameRate = 0.0f;
    int m_sleepLength = -1;
    double m_motorRate = 200.0;
};
