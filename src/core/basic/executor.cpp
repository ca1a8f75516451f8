#include "basic/executor.h"

#include "basic/message_pane.h"
#include "basic/play_notes.h"
#include "basic/statement_keywords.h"
#include "circuit/catalog.h"
#include "circuit/circuit.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
constexpr int End = StatementBuffer::Capacity;

bool isVar(char32_t c) {
    return c >= U'A' && c <= U'Z';
}
bool isPort(char32_t c) {
    return c == U'B' || c == U'C' || c == U'D';
}
std::int16_t wrap(std::int32_t v) {
    return std::int16_t(std::uint16_t(std::uint32_t(v)));
}

struct MotorPattern {
    int pd4, pd5, pd6, pd7;
};
constexpr MotorPattern Forward{0, 1, 0, 1};
constexpr MotorPattern Backward{1, 0, 1, 0};
constexpr MotorPattern Left{1, 0, 0, 1};
constexpr MotorPattern Right{0, 1, 1, 0};

MotorPattern drivingPattern(WaitKind kind) {
    switch (kind) {
    case WaitBackward: return Backward;
    case WaitLeft: return Left;
    case WaitRight: return Right;
    default: return Forward;
    }
}
} // namespace

StatementExecutor::StatementExecutor(ProgramTable &program, InterpreterRegisters &regs,
                                     Circuit &circuit, Clock &clock, MessagePane &messages,
                                     SoundServices &sound)
    : m_program(program), m_regs(regs), m_circuit(circuit), m_messages(messages), m_sound(&sound),
      m_eval(program.buffer(), regs, circuit, clock), m_s(program.buffer().text.data()) {}

void StatementExecutor::stageMotorPattern(Circuit &circuit, int pd4, int pd5, int pd6, int pd7) {
    const int pins[4] = {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7};
    const int levels[4] = {pd4, pd5, pd6, pd7};
    for (int i = 0; i < 4; ++i)
        if (PinRecord *rec = circuit.mcuPin(pins[i])) circuit.stageDigitalOut(rec, levels[i]);
}

void StatementExecutor::setMotors(std::int16_t a, std::int16_t b) {
    const int pairs[2][2] = {{McuPin::PD4, McuPin::PD5}, {McuPin::PD6, McuPin::PD7}};
    const std::int16_t values[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        PinRecord *first = m_circuit.mcuPin(pairs[i][0]);
        PinRecord *second = m_circuit.mcuPin(pairs[i][1]);
        if (!first || !second) continue;
        const double r = std::clamp<int>(values[i], -255, 255) / 255.0;
        if (r > 0) {
            m_circuit.stageDigitalOut(first, 0);
            m_circuit.stagePwmOut(second, MOTOR_PWM_OUT, r);
        } else {
            m_circuit.stagePwmOut(first, MOTOR_PWM_OUT, -r);
            m_circuit.stageDigitalOut(second, 0);
        }
    }
}

// ------------------------------------------------------------------- step

bool StatementExecutor::step() {
    if (m_regs.waiting) {
        advanceWait();
        return true;
    }
    if (m_regs.currentLine == 0) return false;
    const std::int32_t number = m_program.findLine(m_regs.currentLine);
    if (number == -1) return false;
    m_regs.currentLine = wrap(number);

    // Blank everything after the terminator, so that the keyword lookup, every
    // search and every expression sees only this statement, never the tail of a
    // longer one before it. The last cell stays 0 whatever happens.
    auto &text = m_program.buffer().text;
    const int length = m_program.buffer().length();
    std::fill(text.begin() + length, text.end(), char32_t(0));

    m_faulted = false;
    execute();
    if (m_faulted) return false;
    m_regs.currentLine = wrap(std::int32_t(m_regs.currentLine) + 1);
    return true;
}

void StatementExecutor::advanceWait() {
    bool ended = true;
    switch (m_regs.waitKind) {
    case WaitTicks:
    case WaitForward:
    case WaitBackward:
    case WaitLeft:
    case WaitRight:
        m_regs.waitCounter = wrap(std::int32_t(m_regs.waitCounter) - 1);
        ended = m_regs.waitCounter <= 0;
        break;
    case WaitPlay: ended = !m_sound->isPlaying(); break;
    case WaitSpeakTime: ended = !m_sound->talkingClockRunning(); break;
    default: break; // no statement sets another kind; such a wait ends at once
    }
    if (!ended) return;
    m_regs.waiting = false;
    if (m_regs.waitKind >= WaitForward && m_regs.waitKind <= WaitRight)
        stageMotorPattern(m_circuit, 0, 0, 0, 0);
}

// ---------------------------------------------------------------- helpers

bool StatementExecutor::eval(int position, std::int16_t *value) {
    m_eval.cursor = position;
    m_eval.divisionByZero = false;
    *value = m_eval.evaluate();
    if (m_eval.divisionByZero) {
        // A classroom choice: a zero divisor ends the run with a message that
        // names the line, and the statement does nothing more, rather than
        // carrying on with an invented quotient.
        fault("除数为零");
        return false;
    }
    return true;
}

int StatementExecutor::find(int from, char32_t c) const {
    for (int i = from; i < End && m_s[i] != 0; ++i)
        if (m_s[i] == c) return i;
    return -1;
}

int StatementExecutor::findKeyword(const char32_t *keyword) const {
    // The comparison stops at the first mismatch, and a terminator never
    // matches, so it never reads beyond the buffer's last cell.
    for (int i = 0; i < End && m_s[i] != 0; ++i) {
        int k = 0;
        while (keyword[k] != 0 && m_s[i + k] == keyword[k]) ++k;
        if (keyword[k] == 0) return i;
    }
    return -1;
}

void StatementExecutor::fault(const std::string &what) {
    m_faulted = true;
    // Named by the editor row the statement came from, as the gutter numbers
    // it and as the checker names its findings.
    m_messages.appendLine(fmt::format("第 {} 行：{}", m_program.foundRow() + 1, what));
}

void StatementExecutor::gosub(std::int16_t target) {
    if (m_regs.gosubDepth >= 0) {
        if (m_regs.gosubDepth >= InterpreterRegisters::GosubCapacity) {
            // The stack has 100 entries. A 101st nested GOSUB ends the run with a
            // message instead of writing past the stack.
            fault(fmt::format("子程序嵌套超过 {} 层", InterpreterRegisters::GosubCapacity));
            return;
        }
        m_regs.gosubStack[m_regs.gosubDepth] = m_regs.currentLine;
    }
    // While the depth is negative (RETURNs without GOSUB) nothing is stored.
    m_regs.gosubDepth = wrap(std::int32_t(m_regs.gosubDepth) + 1);
    m_regs.currentLine = wrap(std::int32_t(target) - 1);
}

void StatementExecutor::doReturn() {
    // The depth stops at -32768: wrapping round to +32767 after that many stray
    // RETURNs would make the next one read far outside the stack.
    if (m_regs.gosubDepth > -32768) --m_regs.gosubDepth;
    const std::int16_t d = m_regs.gosubDepth;
    if (d >= 0 && d < InterpreterRegisters::GosubCapacity)
        m_regs.currentLine = m_regs.gosubStack[d];
}

// ------------------------------------------------------------- statements

void StatementExecutor::execute() {
    const StatementKeyword &keyword =
        recogniseStatement(std::u32string_view(m_s, std::size_t(StatementBuffer::Capacity)));
    const int at = keyword.operand();
    switch (keyword.statement) {
    case Statement::Unknown: return; // every other statement does nothing
    case Statement::Assign: return assign(at);
    case Statement::Backward: return motorsFor(WaitBackward, at);
    case Statement::SpeakTime: return speakTime();
    case Statement::Ddr: return ddr(at);
    case Statement::End: return end();
    case Statement::Forward: return motorsFor(WaitForward, at);
    case Statement::For: return forLoop(at);
    case Statement::Gosub: return gosubStatement(at);
    case Statement::Goto: return gotoStatement(at);
    case Statement::If: return ifThen(at);
    case Statement::Key: return key(at);
    case Statement::Led: return led(at);
    case Statement::Left: return motorsFor(WaitLeft, at);
    case Statement::Motor: return motor(at);
    case Statement::Next: return next(at);
    case Statement::Print: return print(at);
    case Statement::Port: return port(at);
    case Statement::Play: return play(at);
    case Statement::Right: return motorsFor(WaitRight, at);
    case Statement::Rem: return;
    case Statement::Return: return doReturn();
    case Statement::StopMotors: return stageMotorPattern(m_circuit, 0, 0, 0, 0);
    case Statement::EvaluateOnly: return evaluateOnly(at);
    case Statement::EvaluatePair: return evaluatePair(at);
    case Statement::ServosE: return fiveServos(at, false);
    case Statement::ServosX: return fiveServos(at, true);
    case Statement::Voice: return voice(at);
    case Statement::Wait: return wait(at);
    }
}

void StatementExecutor::assign(int at) {
    std::int16_t v = 0;
    if (isVar(m_s[0]) && eval(at, &v)) m_regs.vars[m_s[0] - U'A'] = v;
}

void StatementExecutor::motorsFor(WaitKind kind, int at) {
    const MotorPattern pattern = drivingPattern(kind);
    if (m_s[at] == U'X') {
        // The X form only sets the pattern; the motors keep it.
        stageMotorPattern(m_circuit, pattern.pd4, pattern.pd5, pattern.pd6, pattern.pd7);
        return;
    }
    std::int16_t n = 0;
    if (!eval(at, &n)) return;
    if (n <= 0) return;
    stageMotorPattern(m_circuit, pattern.pd4, pattern.pd5, pattern.pd6, pattern.pd7);
    m_regs.waiting = true;
    m_regs.waitKind = kind;
    m_regs.waitCounter = n;
}

void StatementExecutor::speakTime() {
    m_sound->startTalkingClock();
    m_regs.waiting = true;
    m_regs.waitKind = WaitSpeakTime;
}

void StatementExecutor::ddr(int at) {
    // Another port letter still evaluates the value, for its pin reads.
    std::int16_t v = 0;
    if (eval(at + 1, &v) && isPort(m_s[at])) m_circuit.writeDdr(char(m_s[at]), std::uint8_t(v));
}

void StatementExecutor::end() {
    m_regs.currentLine = -1; // the step's increment makes it 0: finish at the next step
}

void StatementExecutor::forLoop(int at) {
    const int to = findKeyword(U"TO");
    if (to < 0 || !isVar(m_s[at])) return;
    m_s[to] = 0;
    std::int16_t start = 0, limit = 0;
    if (!eval(at + 2, &start) || !eval(to + 2, &limit)) return; // past the variable and "="
    const int var = m_s[at] - U'A';
    m_regs.vars[var] = start;
    m_regs.forLimit[var] = limit;
    m_regs.forLine[var] = m_regs.currentLine;
}

void StatementExecutor::gosubStatement(int at) {
    std::int16_t target = 0;
    if (eval(at, &target)) gosub(target);
}

void StatementExecutor::gotoStatement(int at) {
    std::int16_t target = 0;
    if (eval(at, &target)) m_regs.currentLine = wrap(std::int32_t(target) - 1);
}

void StatementExecutor::ifThen(int at) {
    const int then = findKeyword(U"THEN");
    if (then < 0) return;
    m_s[then] = 0;
    // The target is only read when the jump is taken.
    std::int16_t condition = 0, target = 0;
    if (!eval(at, &condition) || condition == 0) return;
    if (eval(then + 4, &target)) m_regs.currentLine = wrap(std::int32_t(target) - 1);
}

void StatementExecutor::key(int at) {
    std::int16_t v = 0;
    if (eval(at, &v)) m_regs.keyOffset = std::clamp<std::int16_t>(v, 0, 7);
}

void StatementExecutor::led(int at) {
    std::int16_t v = 0;
    if (!eval(at, &v)) return;
    const int pins[3] = {McuPin::PB0, McuPin::PB1, McuPin::PB2};
    for (int b = 0; b < 3; ++b)
        if (PinRecord *rec = m_circuit.mcuPin(pins[b]))
            m_circuit.stageDigitalOut(rec, (v >> b) & 1);
}

void StatementExecutor::motor(int at) {
    const int comma = find(at, U',');
    if (comma < 0) return;
    m_s[comma] = 0;
    std::int16_t a = 0, b = 0;
    if (eval(at, &a) && eval(comma + 1, &b)) setMotors(a, b);
}

void StatementExecutor::next(int at) {
    if (!isVar(m_s[at])) return;
    const int var = m_s[at] - U'A';
    m_regs.vars[var] = wrap(std::int32_t(m_regs.vars[var]) + 1);
    if (m_regs.vars[var] <= m_regs.forLimit[var]) m_regs.currentLine = m_regs.forLine[var];
}

void StatementExecutor::print(int at) {
    std::int16_t v = 0;
    if (eval(at, &v)) m_messages.appendLine("> " + std::to_string(v) + " <");
}

void StatementExecutor::port(int at) {
    std::int16_t v = 0;
    if (eval(at + 1, &v) && isPort(m_s[at])) m_circuit.writePort(char(m_s[at]), std::uint8_t(v));
}

void StatementExecutor::play(int at) {
    const int length = m_program.buffer().length();
    const int textLength = std::max(0, length - at);
    if (textLength < 2) return; // plays nothing and does not wait
    const int n = textLength / 2;
    m_sound->playString(
        playNotes(std::u32string_view(m_s + at, std::size_t(textLength)), n, m_regs.keyOffset));
    m_regs.waiting = true;
    m_regs.waitKind = WaitPlay;
}

void StatementExecutor::evaluateOnly(int at) {
    std::int16_t dropped = 0;
    eval(at, &dropped);
}

void StatementExecutor::evaluatePair(int at) {
    const int comma = find(at, U',');
    if (comma < 0) return;
    m_s[comma] = 0;
    std::int16_t dropped = 0;
    if (eval(at, &dropped)) eval(comma + 1, &dropped);
}

void StatementExecutor::fiveServos(int at, bool xForm) {
    std::int16_t values[5] = {};
    bool present[5] = {};
    int pos = at;
    for (int i = 0; i < 5; ++i) {
        const int comma = find(pos, U',');
        if (comma < 0) break; // this field and the rest are missing
        m_s[comma] = 0;
        if (!eval(pos, &values[i])) return;
        values[i] = std::min<std::int16_t>(values[i], 18); // no lower limit
        present[i] = true;
        pos = comma + 1;
    }
    if (xForm)
        for (int k = 0; k < 3; ++k)
            if (const int comma = find(pos, U','); comma >= 0) pos = comma + 1;
    std::int16_t dropped = 0;
    if (!eval(pos, &dropped)) return;
    for (int i = 0; i < 5; ++i) {
        // A missing field leaves its servo pin as it was, unstaged, so a short
        // list moves only the servos it names.
        if (!present[i]) continue;
        if (PinRecord *rec = m_circuit.mcuPin(AnalogChannelPins[i]))
            m_circuit.stagePwmOut(rec, SERVO_PWM_OUT, values[i] / 18.0);
    }
}

void StatementExecutor::voice(int at) {
    std::int16_t v = 0;
    if (eval(at, &v) && v >= 0) m_sound->playVoice(v);
}

void StatementExecutor::wait(int at) {
    std::int16_t n = 0;
    if (eval(at, &n) && n > 0) {
        m_regs.waiting = true;
        m_regs.waitKind = WaitTicks;
        m_regs.waitCounter = n;
    }
}
