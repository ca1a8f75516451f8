#pragma once
// The VAREDUD expression evaluator. It reads a preprocessed statement (blanks
// gone, comparisons and logical words already single-character operators) from
// the statement buffer, starting at the cursor the executor placed, and leaves
// the cursor on the first character it did not use.
//
// Two quirks are the dialect's and are kept on purpose: every two-operand level
// is right-recursive (a-b-c is a-(b-c)), and OR/AND bind tighter than * and /.
// Built-in functions are recognised by two or three letters and then skip a
// fixed count of characters, whatever those characters are.
//
// The cursor never passes a terminator: skips stop at the first 0, and every
// look-ahead past a 0 reads 0. The buffer's last cell is always 0, so no program
// text can move the cursor outside the buffer.

#include "basic/program_table.h"
#include "basic/registers.h"

#include <array>
#include <cstdint>

class Circuit;
class Clock;

class Evaluator {
public:
    Evaluator(StatementBuffer &buffer, InterpreterRegisters &regs, Circuit &circuit, Clock &clock)
        : m_buf(buffer.text.data()), m_regs(regs), m_circuit(circuit), m_clock(clock) {}

    // The expression cursor: an index into the statement buffer, 0..Capacity.
    int cursor = 0;

    // Evaluates from the cursor; always returns, whatever the text.
    std::int16_t evaluate();

    // Set by a zero divisor (whose quotient counts as 0); the executor reads and
    // clears it. Arithmetic itself never stops part-way.
    bool divisionByZero = false;

    // 128 + 127 sin(i degrees), halves rounded to even.
    static const std::array<std::uint8_t, 360> &sineTable();
    static std::int16_t sine(std::int16_t degrees);

private:
    char32_t peek(int k) const;
    void skip(int n);
    std::int16_t equality();
    std::int16_t relational();
    std::int16_t ordering();
    std::int16_t additive();
    std::int16_t multiplicative();
    std::int16_t bitwise();
    std::int16_t unary();
    std::int16_t factor();
    std::int16_t number();
    bool function(std::int16_t *value);
    std::int16_t parenthesisedArgument(int nameLength);
    std::int16_t channelRead(char32_t which);

    char32_t *m_buf;
    InterpreterRegisters &m_regs;
    Circuit &m_circuit;
    Clock &m_clock;
};
