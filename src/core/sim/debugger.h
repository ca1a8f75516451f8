#pragma once
// The debugger's state beside the run: breakpoints on editor lines, why the run
// is paused, a pending single step, the chosen tick rate, and the registers as
// they were before the last step (so a panel can show what that step changed).
// The simulator consults it in the microcontroller's step; the window and the
// headless runner only read it and press its buttons.

#include "basic/registers.h"

#include <set>
#include <string>
#include <vector>

enum class PauseReason { None, Button, Breakpoint, Step };

struct DebuggerState {
    std::set<int> breakpoints; // editor lines, from 1
    PauseReason reason = PauseReason::None;
    bool stepPending = false;
    // The row the run last paused at for a breakpoint: continuing runs that
    // statement instead of stopping before it again.
    int resumeRow = -1;
    // The row of the last statement that ran; a wait belongs to it.
    int lastRow = -1;
    // Ticks per second chosen by the student; 0 keeps the calibrated rate.
    int tickRate = 0;
    InterpreterRegisters before{};
};

// The rates the speed control offers, slowest first; 0 is the calibrated rate.
inline constexpr int ChoosableTickRates[] = {1, 10, 100, 1000, 0};
std::string tickRateName(int perSecond);

// One row of the variables panel.
struct RegisterRow {
    std::string name;
    std::string value;
    bool changed = false;
};

// A..Z, the FOR limits in use, the GOSUB depth and stack, the wait and the key
// offset, each marked when it differs from `before`.
std::vector<RegisterRow> registerRows(const InterpreterRegisters &now,
                                      const InterpreterRegisters &before);

// The variables (letters A..Z, in order) a program's editor lines name. The
// panel lists only these and any other that is not 0, so the rows a program
// uses stand together instead of below 26 mostly idle ones.
std::string variablesIn(const std::vector<std::string> &editorLines);
// Whether the panel shows the row when the program names `listed`.
bool rowListed(const RegisterRow &row, const std::string &listed);
