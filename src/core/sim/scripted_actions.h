#pragma once
// The user's actions as scripts write them ("TICK:VERB[:PART[:ARG]]"): the
// runner's --at option and the grader's check files share one parser and one
// way of applying them, so an action means the same in both.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Simulator;

struct ScriptedAction {
    std::int64_t tick = 1; // applied before the step of this tick (counted from 1)
    std::string verb;      // press, release, key, keyup, toggle, knob, run, pause, ...
    int part = -1;
    int key = -1;
    double value = 0.0;
};

// A decimal integer as scripts and command lines write them (ASCII blanks
// around it and a sign allowed); false (and `out` untouched) when the text is
// not one or does not fit 64 bits.
bool scriptInteger(std::string_view text, std::int64_t *out);
// A decimal number written the same way ("0.5", ".5", "1e-1", "inf", "nan"),
// read with a point whatever the locale; false when it is not one or does not
// fit a double.
bool scriptNumber(std::string_view text, double *out);

// Parses one action. On failure returns false and sets `error` to a message
// that quotes the text as "--at TEXT".
bool parseScriptedAction(std::string_view text, ScriptedAction *action, std::string *error);

// Applies one action before a tick; returns a note for an action that named no
// suitable part (the run goes on without it), empty otherwise. `program` is what
// the run verb presses Run with.
std::string applyScriptedAction(Simulator &sim, const ScriptedAction &action,
                                const std::vector<std::string> &program);

// Both instrument windows start or stop capturing.
void setCapturing(Simulator &sim, bool on);
