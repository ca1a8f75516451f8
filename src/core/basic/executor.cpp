#include "basic/executor.h"

#include "basic/message_pane.h"
#include "basic/play_notes.h"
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

    // Blank everything after the terminator, so that every look at c1..c7, every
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

void StatementExecutor::startMotorWait(std::uint8_t kind, int pd4, int pd5, int pd6, int pd7) {
    if (m_s[2] == U'X') {
        // The X form only sets the pattern; the motors keep it.
        stageMotorPattern(m_circuit, pd4, pd5, pd6, pd7);
        return;
    }
    std::int16_t n = 0;
    if (!eval(2, &n)) return;
    if (n <= 0) return;
    stageMotorPattern(m_circuit, pd4, pd5, pd6, pd7);
    m_regs.waiting = true;
    m_regs.waitKind = kind;
    m_regs.waitCounter = n;
}

void StatementExecutor::fiveServos(bool xForm) {
    std::int16_t values[5] = {};
    bool present[5] = {};
    int pos = 6;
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

void StatementExecutor::play() {
    const int length = m_program.buffer().length();
    const int textLength = std::max(0, length - 4);
    if (textLength < 2) return; // plays nothing and does not wait
    const int n = textLength / 2;
    m_sound->playString(
        playNotes(std::u32string_view(m_s + 4, std::size_t(textLength)), n, m_regs.keyOffset));
    m_regs.waiting = true;
    m_regs.waitKind = WaitPlay;
}

// ------------------------------------------------------------- statements

void StatementExecutor::execute() {
    const char32_t *s = m_s;
    const char32_t c1 = s[0], c2 = s[1], c3 = s[2], c4 = s[3], c5 = s[4], c6 = s[5];
    std::int16_t v = 0, w = 0;

    // A second character "=" makes any statement an assignment, before the
    // first letter is looked at (E=5 assigns E, it does not END).
    if (c2 == U'=') {
        if (isVar(c1) && eval(2, &v)) m_regs.vars[c1 - U'A'] = v;
        return;
    }

    switch (c1) {
    case U'B':
        startMotorWait(WaitBackward, Backward.pd4, Backward.pd5, Backward.pd6, Backward.pd7);
        return;
    case U'C':
        if (c3 == U'O') {
            m_sound->startTalkingClock();
            m_regs.waiting = true;
            m_regs.waitKind = WaitSpeakTime;
        }
        return;
    case U'D':
        if (c2 != U'D') return;
        // Another port letter still evaluates the value, for its pin reads.
        if (eval(4, &v) && isPort(c4)) m_circuit.writeDdr(char(c4), std::uint8_t(v));
        return;
    case U'E': m_regs.currentLine = -1; return; // step 7 makes it 0: finish at the next step
    case U'F':
        if (c2 == U'D') {
            startMotorWait(WaitForward, Forward.pd4, Forward.pd5, Forward.pd6, Forward.pd7);
            return;
        }
        if (const int to = findKeyword(U"TO"); to >= 0 && isVar(c4)) {
            m_s[to] = 0;
            if (!eval(5, &v) || !eval(to + 2, &w)) return;
            const int var = c4 - U'A';
            m_regs.vars[var] = v;
            m_regs.forLimit[var] = w;
            m_regs.forLine[var] = m_regs.currentLine;
        }
        return;
    case U'G':
        if (c3 == U'S') {
            if (eval(5, &v)) gosub(v);
        } else if (eval(4, &v)) {
            m_regs.currentLine = wrap(std::int32_t(v) - 1);
        }
        return;
    case U'I':
        if (const int then = findKeyword(U"THEN"); then >= 0) {
            m_s[then] = 0;
            // The target is only read when the jump is taken.
            if (!eval(2, &v) || v == 0) return;
            if (eval(then + 4, &w)) m_regs.currentLine = wrap(std::int32_t(w) - 1);
        }
        return;
    case U'K':
        if (eval(3, &v)) m_regs.keyOffset = std::clamp<std::int16_t>(v, 0, 7);
        return;
    case U'L':
        if (c3 == U'D') {
            if (!eval(3, &v)) return;
            const int pins[3] = {McuPin::PB0, McuPin::PB1, McuPin::PB2};
            for (int b = 0; b < 3; ++b)
                if (PinRecord *rec = m_circuit.mcuPin(pins[b]))
                    m_circuit.stageDigitalOut(rec, (v >> b) & 1);
        } else {
            startMotorWait(WaitLeft, Left.pd4, Left.pd5, Left.pd6, Left.pd7);
        }
        return;
    case U'M':
        if (const int comma = find(5, U','); comma >= 0) {
            m_s[comma] = 0;
            if (eval(5, &v) && eval(comma + 1, &w)) setMotors(v, w);
        }
        return;
    case U'N':
        if (isVar(c5)) {
            const int var = c5 - U'A';
            m_regs.vars[var] = wrap(std::int32_t(m_regs.vars[var]) + 1);
            if (m_regs.vars[var] <= m_regs.forLimit[var]) m_regs.currentLine = m_regs.forLine[var];
        }
        return;
    case U'P':
        if (c2 == U'R') {
            if (eval(5, &v)) m_messages.appendLine("> " + std::to_string(v) + " <");
        } else if (c2 == U'O') {
            if (eval(5, &v) && isPort(c5)) m_circuit.writePort(char(c5), std::uint8_t(v));
        } else if (c2 == U'L') {
            play();
        }
        return;
    case U'R':
        if (c2 == U'T')
            startMotorWait(WaitRight, Right.pd4, Right.pd5, Right.pd6, Right.pd7);
        else if (c3 != U'M')
            doReturn();
        return;
    case U'S':
        if (c2 == U'T') {
            if (c3 == U'X') stageMotorPattern(m_circuit, 0, 0, 0, 0);
            return;
        }
        if (c2 != U'E') return;
        // Statements that are accepted and only evaluate (their pin reads
        // still act on the pins).
        if (c4 == U'W') {
            eval(4, &v);
        } else if ((c4 == U'P' && c5 == U'C') || (c4 == U'B' && c5 == U'G')) {
            eval(5, &v);
        } else if (c4 == U'X' && c5 == U'Y') {
            if (const int comma = find(5, U','); comma >= 0) {
                m_s[comma] = 0;
                if (eval(5, &v)) eval(comma + 1, &w);
            }
        } else if (c6 == U'E' || c6 == U'X') {
            fiveServos(c6 == U'X');
        }
        return;
    case U'T':
        if (c2 == U'A' || c2 == U'R') eval(2, &v);
        return;
    case U'V':
        if (c2 == U'O' && c6 == U'X' && eval(6, &v) && v >= 0) m_sound->playVoice(v);
        return;
    case U'W':
        if (eval(4, &v) && v > 0) {
            m_regs.waiting = true;
            m_regs.waitKind = WaitTicks;
            m_regs.waitCounter = v;
        }
        return;
    default: return; // every other statement does nothing
    }
}
