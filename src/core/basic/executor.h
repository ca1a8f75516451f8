#pragma once
// The VAREDUD statement executor: the microcontroller's behaviour.
//
// Timing model: every simulation tick calls Step once. A step either advances a
// pending wait or runs exactly one statement; it never does both. A statement
// stages pin changes that the tick commits at its end, so its effect is seen
// from the next tick on. Waits count steps: WAIT 5 puts five steps between its
// own and the next statement's.
//
// Statements are recognised by a few of their first characters through the
// keyword table (statement_keywords.h), each runs in a handler of its own, and
// their expressions are read in place from the statement buffer, which is
// re-read from the program table at every step; nothing is compiled. A handler
// gets the position where its operand starts, right after its keyword.

#include "basic/evaluator.h"
#include "basic/program_table.h"
#include "basic/registers.h"
#include "basic/sound_services.h"

#include <cstdint>
#include <string>

class Circuit;
class Clock;
class MessagePane;

class StatementExecutor {
public:
    StatementExecutor(ProgramTable &program, InterpreterRegisters &regs, Circuit &circuit,
                      Clock &clock, MessagePane &messages, SoundServices &sound);

    void setSound(SoundServices &sound) { m_sound = &sound; }

    // One step of a run that is active, not paused, not minimized and not asked
    // to stop (the caller serves those). Returns false when the run must finish:
    // current line 0, a line the lookup cannot find, or a fault whose message has
    // already been put in the message pane.
    bool step();

    // The motor statement's action on (PD4, PD5) with a and (PD6, PD7) with b.
    void setMotors(std::int16_t a, std::int16_t b);
    // Stages DIGITAL_OUT levels on PD4, PD5, PD6, PD7 in that order.
    static void stageMotorPattern(Circuit &circuit, int pd4, int pd5, int pd6, int pd7);

    Evaluator &evaluator() { return m_eval; }

private:
    void advanceWait();
    void execute();
    bool eval(int position, std::int16_t *value);
    int find(int from, char32_t c) const;
    int findKeyword(const char32_t *keyword) const;
    void fault(const std::string &what);
    void gosub(std::int16_t target);

    // One handler per statement.
    void assign(int at);
    void motorsFor(WaitKind kind, int at);
    void speakTime();
    void ddr(int at);
    void end();
    void forLoop(int at);
    void gosubStatement(int at);
    void gotoStatement(int at);
    void ifThen(int at);
    void key(int at);
    void led(int at);
    void motor(int at);
    void next(int at);
    void print(int at);
    void port(int at);
    void play(int at);
    void doReturn();
    void evaluateOnly(int at);
    void evaluatePair(int at);
    void fiveServos(int at, bool xForm);
    void voice(int at);
    void wait(int at);

    ProgramTable &m_program;
    InterpreterRegisters &m_regs;
    Circuit &m_circuit;
    MessagePane &m_messages;
    SoundServices *m_sound;
    Evaluator m_eval;
    char32_t *m_s; // the statement buffer
    bool m_faulted = false;
};
