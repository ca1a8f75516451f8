#include "basic/evaluator.h"

#include "basic/clock.h"
#include "circuit/catalog.h"
#include "circuit/circuit.h"

#include <cmath>
#include <numbers>

namespace {
constexpr int End = StatementBuffer::Capacity; // the cell that is always 0

std::int16_t wrap(std::int32_t v) {
    return std::int16_t(std::uint16_t(std::uint32_t(v)));
}
bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return c - U'0';
    if (c >= U'A' && c <= U'F') return c - U'A' + 10;
    if (c >= U'a' && c <= U'f') return c - U'a' + 10;
    return -1;
}
} // namespace

const std::array<std::uint8_t, 360> &Evaluator::sineTable() {
    static const std::array<std::uint8_t, 360> table = [] {
        std::array<std::uint8_t, 360> t{};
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
            t[i] = std::uint8_t(r);
        }
        return t;
    }();
    return table;
}

std::int16_t Evaluator::sine(std::int16_t degrees) {
    int d = degrees % 360;
    if (d < 0) d += 360;
    return sineTable()[d];
}

char32_t Evaluator::peek(int k) const {
    // Nothing beyond a terminator is visible, even where the executor cut the
    // statement and more text follows.
    for (int i = 0; i < k; ++i)
        if (m_buf[cursor + i] == 0) return 0;
    return m_buf[cursor + k];
}

void Evaluator::skip(int n) {
    while (n-- > 0 && cursor < End && m_buf[cursor] != 0) ++cursor;
}

std::int16_t Evaluator::evaluate() {
    if (cursor < 0 || cursor > End) cursor = End;
    return equality();
}

std::int16_t Evaluator::equality() {
    const std::int16_t a = relational();
    const char32_t op = m_buf[cursor];
    if (op != U'=' && op != U'#') return a;
    ++cursor;
    const std::int16_t b = equality();
    return (op == U'=') == (a == b) ? -1 : 0;
}

std::int16_t Evaluator::relational() {
    const std::int16_t a = ordering();
    const char32_t op = m_buf[cursor];
    if (op != U'<' && op != U'>') return a;
    ++cursor;
    const std::int16_t b = relational();
    return (op == U'<' ? a < b : a > b) ? -1 : 0;
}

std::int16_t Evaluator::ordering() {
    const std::int16_t a = additive();
    const char32_t op = m_buf[cursor];
    if (op != U'!' && op != U'$') return a;
    ++cursor;
    const std::int16_t b = ordering();
    return (op == U'!' ? a >= b : a <= b) ? -1 : 0;
}

std::int16_t Evaluator::additive() {
    const std::int16_t a = multiplicative();
    const char32_t op = m_buf[cursor];
    if (op != U'+' && op != U'-') return a;
    ++cursor;
    const std::int16_t b = additive();
    return wrap(op == U'+' ? std::int32_t(a) + b : std::int32_t(a) - b);
}

std::int16_t Evaluator::multiplicative() {
    const std::int16_t a = bitwise();
    const char32_t op = m_buf[cursor];
    if (op != U'*' && op != U'/') return a;
    ++cursor;
    const std::int16_t b = multiplicative();
    if (op == U'*') return wrap(std::int32_t(a) * b);
    if (b == 0) {
        // The dialect has no guard here. The quotient counts as 0 so the rest
        // of the expression stays well defined; the executor then ends the run
        // with a message naming the line (see StatementExecutor).
        divisionByZero = true;
        return 0;
    }
    return wrap(std::int32_t(a) / b); // -32768 / -1 wraps back to -32768
}

std::int16_t Evaluator::bitwise() {
    const std::int16_t a = unary();
    const char32_t op = m_buf[cursor];
    if (op != U'|' && op != U'}') return a;
    ++cursor;
    const std::int16_t b = bitwise();
    return op == U'|' ? std::int16_t(a | b) : std::int16_t(a & b);
}

std::int16_t Evaluator::unary() {
    const char32_t c = m_buf[cursor];
    if (c == U'-') {
        ++cursor;
        return wrap(-std::int32_t(unary()));
    }
    if (c == U'~') {
        ++cursor;
        return std::int16_t(~unary());
    }
    return factor();
}

std::int16_t Evaluator::factor() {
    const char32_t c = m_buf[cursor];
    if (c == 0) return 0; // end of the text: 0, and the cursor stays
    if (isDigit(c)) return number();
    if (c == U'(') {
        ++cursor;
        const std::int16_t v = equality();
        skip(1); // whatever stands there, normally ")"
        return v;
    }
    std::int16_t v = 0;
    if (function(&v)) return v;
    ++cursor;
    if (c >= U'A' && c <= U'Z') return m_regs.vars[c - U'A'];
    return 0; // anything that cannot start an operand
}

std::int16_t Evaluator::number() {
    std::uint32_t v = 0; // accumulated in 32 bits, wrapping; the low 16 bits count
    if (m_buf[cursor] == U'0' && peek(1) == U'x') {
        if (hexDigit(peek(2)) < 0) return 0; // "0x" alone: 0, cursor stays on the "0"
        cursor += 2;
        for (int d; cursor < End && (d = hexDigit(m_buf[cursor])) >= 0; ++cursor)
            v = v * 16u + std::uint32_t(d);
        return wrap(std::int32_t(v));
    }
    const bool octal = m_buf[cursor] == U'0';
    const char32_t top = octal ? U'7' : U'9';
    const std::uint32_t base = octal ? 8u : 10u;
    for (; cursor < End && m_buf[cursor] >= U'0' && m_buf[cursor] <= top; ++cursor)
        v = v * base + std::uint32_t(m_buf[cursor] - U'0');
    return wrap(std::int32_t(v));
}

std::int16_t Evaluator::parenthesisedArgument(int nameLength) {
    skip(nameLength + 1); // the name and whatever stands for "("
    const std::int16_t v = equality();
    skip(1); // and for ")"
    return v;
}

std::int16_t Evaluator::channelRead(char32_t which) {
    if (which >= U'0' && which <= U'5') {
        const int k = which - U'0';
        return m_circuit.readChannelLevel(k) ? std::int16_t(1 << k) : 0;
    }
    if (which != U'X') return 0;
    // All five pins stop driving before any is read, so PC pins wired together
    // are all seen as inputs.
    for (int ch = 0; ch < 5; ++ch)
        if (PinRecord *rec = m_circuit.mcuPin(AnalogChannelPins[ch])) rec->kind = DIGITAL_IN;
    std::int16_t bits = 0;
    for (int ch = 0; ch < 5; ++ch)
        if (m_circuit.readChannelLevel(ch)) bits |= std::int16_t(1 << ch);
    return bits;
}

bool Evaluator::function(std::int16_t *value) {
    const char32_t c1 = m_buf[cursor], c2 = peek(1), c3 = peek(2);
    // A recognised name passes over a fixed count of characters, whatever they are.
    auto give = [&](int skipCount, std::int16_t v) {
        skip(skipCount);
        *value = v;
        return true;
    };
    switch (c1) {
    case U'A':
        if (c2 != U'D') return false;
        // The channel digit is read before the skip; channels outside 0..5 give 0.
        return give(4, std::int16_t(m_circuit.readAdc(int(peek(3)) - '0')));
    case U'C':
        if (c2 != U'O') return false;
        if (c3 == U'S') {
            const std::int16_t x = parenthesisedArgument(3);
            *value = sine(wrap(90 - std::int32_t(x)));
            return true;
        }
        if (c3 == U'M') return give(7, 0);
        if (c3 == U'L') return give(6, 0);
        return false;
    case U'H':
        if (c2 != U'O') return false;
        return give(4, std::int16_t(m_clock.timeOfDay().hour()));
    case U'J':
        if (c2 != U'K') return false;
        return give(3, channelRead(c3));
    case U'L':
        if (c2 != U'P' || c3 != U'R') return false;
        return give(3, 0);
    case U'M':
        if (c2 != U'I') return false;
        if (c3 == U'C') return give(3, m_circuit.readChannelLevel(5) ? 32 : 0);
        if (c3 == U'N') return give(6, std::int16_t(m_clock.timeOfDay().minute()));
        return false;
    case U'P':
        if (c2 == U'C') return give(3, channelRead(c3));
        if (c2 == U'I') {
            const char32_t port = peek(3);
            return give(4, port < 128 ? std::int16_t(m_circuit.readPin(char(port))) : 0);
        }
        if (c2 == U'O') {
            const char32_t port = peek(4);
            return give(5, port < 128 ? std::int16_t(m_circuit.readPort(char(port))) : 0);
        }
        return false;
    case U'R':
        if (c2 == U'A') {
            if (c3 == U'N') {
                const std::int16_t n = parenthesisedArgument(6);
                *value = n > 0 ? std::int16_t(m_clock.random(n)) : 0;
                return true;
            }
            // RAX is 0; otherwise the character's code less "0" as an unsigned byte.
            return give(3, c3 == U'X' ? 0 : std::int16_t(std::uint8_t(c3 - U'0')));
        }
        if (c2 == U'E') return give(4, 0);
        return false;
    case U'S':
        if (c2 == U'I') {
            *value = sine(parenthesisedArgument(3));
            return true;
        }
        if (c2 == U'E') return give(6, std::int16_t(m_clock.timeOfDay().second()));
        return false;
    default: return false;
    }
}
