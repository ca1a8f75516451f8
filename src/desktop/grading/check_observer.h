#pragma once
// Watches one run for the checks of a check file: samples the waveforms tick by
// tick, looks at the rest at their tick (or after the last one) and says for
// each check whether it passed and what was seen, in the report's words.

#include "grading/check_file.h"

#include <vector>

class HeadlessSession;
class CanvasObject;
class Circuit;
struct Part;

struct CheckOutcome {
    bool passed = false;
    QString seen;
};

class CheckObserver {
public:
    // Resolves the pins and parts the checks name in the session's circuit; a
    // check whose pin or part is missing fails with that as what was seen.
    CheckObserver(const GradingPlan &plan, HeadlessSession &session);

    // After tick `t` ran (1, 2, ... up to the check file's ticks).
    void afterTick(qint64 t);
    // Once the last tick ran.
    std::vector<CheckOutcome> outcomes() const { return m_outcomes; }
    // Why check `i` cannot look in this circuit (a missing pin or part); empty
    // when it can.
    QString problem(std::size_t i) const { return m_watches[i].problem; }

private:
    struct Watch {
        const CanvasObject *pin = nullptr;
        Part *part = nullptr;
        QString problem;           // why the check cannot look, if it cannot
        std::vector<qint8> levels; // Waveform: one per tick from..to
    };
    void resolve(const CheckRule &c, Watch *w);
    CheckOutcome evaluate(const CheckRule &c, const Watch &w) const;
    CheckOutcome waveform(const CheckRule &c, const Watch &w) const;

    const GradingPlan &m_plan;
    HeadlessSession &m_session;
    std::vector<Watch> m_watches;
    std::vector<CheckOutcome> m_outcomes;
    std::vector<std::pair<qint64, int>> m_due; // (tick, check), by tick
    std::size_t m_nextDue = 0;
    std::vector<int> m_waveforms; // checks sampled every tick
};

// Why a scripted action cannot act on this circuit (no such part, or a part of
// another class); empty when it can.
QString actionProblem(const Circuit &circuit, const ScriptedAction &action);
