#pragma once
// The user's actions as scripts write them ("TICK:VERB[:PART[:ARG]]"): the
// runner's --at option and the grader's check files share one parser and one
// way of applying them, so an action means the same in both.

#include <QString>
#include <QStringList>

class Simulator;

struct ScriptedAction {
    qint64 tick = 1; // applied before the step of this tick (counted from 1)
    QString verb;    // press, release, key, keyup, toggle, knob, run, pause, ...
    int part = -1;
    int key = -1;
    double value = 0.0;
};

// A decimal integer as scripts and command lines write them; false (and `out`
// untouched) when the text is not one.
bool scriptInteger(const QString &text, qint64 *out);

// Parses one action. On failure returns false and sets `error` to a message
// that quotes the text as "--at TEXT".
bool parseScriptedAction(const QString &text, ScriptedAction *action, QString *error);

// Applies one action before a tick; returns a note for an action that named no
// suitable part (the run goes on without it), empty otherwise. `program` is what
// the run verb presses Run with.
QString applyScriptedAction(Simulator &sim, const ScriptedAction &action,
                            const QStringList &program);

// Both instrument windows start or stop capturing.
void setCapturing(Simulator &sim, bool on);
