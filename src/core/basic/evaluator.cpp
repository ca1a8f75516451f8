#include "basic/evaluator.h"

#include "basic/clock.h"
#include "circuit/catalog.h"
#include "circuit/circuit.h"

#include <cmath>
#include <numbers>

namespace {
constexpr int End = StatementBuffer::Capacity; // the cell that is always 0

qint16 wrap(qint32 v) {
    return qint16(quint16(quint32(v)));
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}
} // namespace

const std::array<quint8, 360> &Evaluator::sineTable() {
    static const std::array<quint8, 360> table = [] {
        std::array<quint8, 360> t{};
        for (int i = 0; i < 360; ++i) {
            const double v = 128.0 + 127.0 * std::sin(i * std::numbers::pi / 180.0);
            // sin 30° and its mirrors are exactly one half, which the double
            // misses by an ulp; those entries are true ties and go to even.
            const double fl = std::floor(v);
            double r;
            if (std::abs(v - fl - 0.5) < 1e-9)
                r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
            else
                r = std::nearbyint(v);
            t[i] = quint8(r);
        }
        return t;
    }();
    return table;
}

qint16 Evaluator::sine(qint16 degrees) {
    int d = degrees % 360;
    if (d < 0) d += 360;
    return sineTable()[d];
}

char16_t Evaluator::peek(int k) const {
    // Nothing beyond a terminator is visible, even where the executor cut the
    // statement and more text follows.
    for (int i = 0; i < k; ++i)
        if (m_buf[cursor + i] == 0) return 0;
    return m_buf[cursor + k];
}

void Evaluator::skip(int n) {
    while (n-- > 0 && cursor < End && m_buf[cursor] != 0) ++cursor;
}

qint16 Evaluator::Evaluate() {
    if (cursor < 0 || cursor > End) cursor = End;
    return equality();
}

qint16 Evaluator::equality() {
    const qint16 a = relational();
    const char16_t op = m_buf[cursor];
    if (op != u'=' && op != u'#') return a;
    ++cursor;
    const qint16 b = equality();
    return (op == u'=') == (a == b) ? -1 : 0;
}

qint16 Evaluator::relational() {
    const qint16 a = ordering();
    const char16_t op = m_buf[cursor];
    if (op != u'<' && op != u'>') return a;
    ++cursor;
    const qint16 b = relational();
    return (op == u'<' ? a < b : a > b) ? -1 : 0;
}

qint16 Evaluator::ordering() {
    const qint16 a = additive();
    const char16_t op = m_buf[cursor];
    if (op != u'!' && op != u'$') return a;
    ++cursor;
    const qint16 b = ordering();
    return (op == u'!' ? a >= b : a <= b) ? -1 : 0;
}

qint16 Evaluator::additive() {
    const qint16 a = multiplicative();
    const char16_t op = m_buf[cursor];
    if (op != u'+' && op != u'-') return a;
    ++cursor;
    const qint16 b = additive();
    return wrap(op == u'+' ? qint32(a) + b : qint32(a) - b);
}

qint16 Evaluator::multiplicative() {
    const qint16 a = bitwise();
    const char16_t op = m_buf[cursor];
    if (op != u'*' && op != u'/') return a;
    ++cursor;
    const qint16 b = multiplicative();
    if (op == u'*') return wrap(qint32(a) * b);
    if (b == 0) {
        // The dialect has no guard here. The quotient counts as 0 so the rest
        // of the expression stays well defined; the executor then ends the run
        // with a message naming the line (see StatementExecutor).
        divisionByZero = true;
        return 0;
    }
    return wrap(qint32(a) / b); // -32768 / -1 wraps back to -32768
}

qint16 Evaluator::bitwise() {
    const qint16 a = unary();
    const char16_t op = m_buf[cursor];
    if (op != u'|' && op != u'}') return a;
    ++cursor;
    const qint16 b = bitwise();
    return op == u'|' ? qint16(a | b) : qint16(a & b);
}

qint16 Evaluator::unary() {
    const char16_t c = m_buf[cursor];
    if (c == u'-') {
        ++cursor;
        return wrap(-qint32(unary()));
    }
    if (c == u'~') {
        ++cursor;
        return qint16(~unary());
    }
    return factor();
}

qint16 Evaluator::factor() {
    const char16_t c = m_buf[cursor];
    if (c == 0) return 0; // end of the text: 0, and the cursor stays
    if (isDigit(c)) return number();
    if (c == u'(') {
        ++cursor;
        const qint16 v = equality();
        skip(1); // whatever stands there, normally ")"
        return v;
    }
    qint16 v = 0;
    if (function(&v)) return v;
    ++cursor;
    if (c >= u'A' && c <= u'Z') return m_regs.Vars[c - u'A'];
    return 0; // anything that cannot start an operand
}

qint16 Evaluator::number() {
    quint32 v = 0; // accumulated in 32 bits, wrapping; the low 16 bits count
    if (m_buf[cursor] == u'0' && peek(1) == u'x') {
        if (hexDigit(peek(2)) < 0) return 0; // "0x" alone: 0, cursor stays on the "0"
        cursor += 2;
        for (int d; cursor < End && (d = hexDigit(m_buf[cursor])) >= 0; ++cursor)
            v = v * 16u + quint32(d);
        return wrap(qint32(v));
    }
    const bool octal = m_buf[cursor] == u'0';
    const char16_t top = octal ? u'7' : u'9';
    const quint32 base = octal ? 8u : 10u;
    for (; cursor < End && m_buf[cursor] >= u'0' && m_buf[cursor] <= top; ++cursor)
        v = v * base + quint32(m_buf[cursor] - u'0');
    return wrap(qint32(v));
}

qint16 Evaluator::parenthesisedArgument(int nameLength) {
    skip(nameLength + 1); // the name and whatever stands for "("
    const qint16 v = equality();
    skip(1); // and for ")"
    return v;
}

qint16 Evaluator::channelRead(char16_t which) {
    if (which >= u'0' && which <= u'5') {
        const int k = which - u'0';
        return m_circuit.ReadChannelLevel(k) ? qint16(1 << k) : 0;
    }
    if (which != u'X') return 0;
    // All five pins stop driving before any is read, so PC pins wired together
    // are all seen as inputs.
    for (int ch = 0; ch < 5; ++ch)
        if (PinRecord *rec = m_circuit.mcuPin(AnalogChannelPins[ch])) rec->Kind = DIGITAL_IN;
    qint16 bits = 0;
    for (int ch = 0; ch < 5; ++ch)
        if (m_circuit.ReadChannelLevel(ch)) bits |= qint16(1 << ch);
    return bits;
}

bool Evaluator::function(qint16 *value) {
    const char16_t c1 = m_buf[cursor], c2 = peek(1), c3 = peek(2);
    // A recognised name passes over a fixed count of characters, whatever they are.
    auto give = [&](int skipCount, qint16 v) {
        skip(skipCount);
        *value = v;
        return true;
    };
    switch (c1) {
    case u'A':
        if (c2 != u'D') return false;
        // The channel digit is read before the skip; channels outside 0..5 give 0.
        return give(4, qint16(m_circuit.ReadADC(int(peek(3)) - '0')));
    case u'C':
        if (c2 != u'O') return false;
        if (c3 == u'S') {
            const qint16 x = parenthesisedArgument(3);
            *value = sine(wrap(90 - qint32(x)));
            return true;
        }
        if (c3 == u'M') return give(7, 0);
        if (c3 == u'L') return give(6, 0);
        return false;
    case u'H':
        if (c2 != u'O') return false;
        return give(4, qint16(m_clock.timeOfDay().hour()));
    case u'J':
        if (c2 != u'K') return false;
        return give(3, channelRead(c3));
    case u'L':
        if (c2 != u'P' || c3 != u'R') return false;
        return give(3, 0);
    case u'M':
        if (c2 != u'I') return false;
        if (c3 == u'C') return give(3, m_circuit.ReadChannelLevel(5) ? 32 : 0);
        if (c3 == u'N') return give(6, qint16(m_clock.timeOfDay().minute()));
        return false;
    case u'P':
        if (c2 == u'C') return give(3, channelRead(c3));
        if (c2 == u'I') {
            const char16_t port = peek(3);
            return give(4, port < 128 ? qint16(m_circuit.ReadPIN(char(port))) : 0);
        }
        if (c2 == u'O') {
            const char16_t port = peek(4);
            return give(5, port < 128 ? qint16(m_circuit.ReadPORT(char(port))) : 0);
        }
        return false;
    case u'R':
        if (c2 == u'A') {
            if (c3 == u'N') {
                const qint16 n = parenthesisedArgument(6);
                *value = n > 0 ? qint16(m_clock.random(n)) : 0;
                return true;
            }
            // RAX is 0; otherwise the character's code less "0" as an unsigned byte.
            return give(3, c3 == u'X' ? 0 : qint16(quint8(c3 - u'0')));
        }
        if (c2 == u'E') return give(4, 0);
        return false;
    case u'S':
        if (c2 == u'I') {
            *value = sine(parenthesisedArgument(3));
            return true;
        }
        if (c2 == u'E') return give(6, qint16(m_clock.timeOfDay().second()));
        return false;
    default: return false;
    }
}
