#pragma once
// The teacher's check file: which circuit, how long to run, what the user does
// during the run and what to check. JSON, so a teacher can write it by hand; the
// guide's grading chapter shows its keys with examples.

#include "sim/scripted_actions.h"

#include <QByteArray>
#include <QString>
#include <QTime>

#include <vector>

// An inclusive range of numbers; one number is a range of one value.
struct ValueRange {
    double low = 0.0;
    double high = 0.0;
    bool contains(double v) const { return v >= low - 1e-9 && v <= high + 1e-9; }
    QString text(const QString &unit = QString()) const;
};

enum class CheckType { Level, Waveform, LcdLine, Message, Variable, Motor, Servo, Notes, Program };

struct CheckRule {
    CheckType type = CheckType::Level;
    QString name; // the column of the CSV; unique in the file
    // When the check looks: after this tick, 0 for after the last one.
    qint64 tick = 0;
    // Level, Waveform: "PB0" (a microcontroller pin by its label) or
    // "PART:PIN" (indices as in the runner's --watch).
    QString pin;
    int level = 0;
    // Waveform: the ticks measured and the bounds every full cycle keeps.
    qint64 from = 0, to = 0;
    bool hasPeriod = false, hasDuty = false;
    ValueRange period, duty; // ticks, percent
    // LcdLine, Motor, Servo: the part's index, -1 for the first of its class.
    int part = -1;
    int line = 1; // LcdLine: 1 or 2
    // LcdLine, Message: the text, and whether it only has to occur.
    QString text;
    bool contains = false;
    bool wholePane = false; // Message: `lines` are every line of the pane
    QStringList lines;
    int variable = 0; // Variable: 0 for A .. 25 for Z
    bool hasRange = false;
    ValueRange range;       // Variable value, Motor speed, Servo angle
    int direction = -1;     // Motor: 1 forward, 0 backward, -1 either
    std::vector<int> notes; // Notes: the MIDI note numbers started, in order
    bool finished = true;   // Program: finished or still running
};

struct GradingPlan {
    QString title;
    // The teacher's circuit, read once; empty path: each student's own.
    QString circuitPath;
    QByteArray circuitBytes;
    qint64 ticks = 1000;
    double deltaTime = 0.001;
    double maxSeconds = 10.0; // wall-time bound of one run
    QTime timeOfDay = QTime(12, 0, 0);
    QString voiceDir; // where the optional voice files are looked up
    std::vector<ScriptedAction> actions;
    std::vector<CheckRule> checks;

    bool studentCircuit() const { return circuitPath.isEmpty(); }
};

// The most ticks a check file may ask for: bounds the memory of a waveform and
// the time of a batch.
constexpr qint64 MaxGradingTicks = 10000000;
// The most checks: every submission's report holds a line for each.
constexpr qsizetype MaxChecks = 100000;

// Parses a check file; paths in it are relative to `baseDir`. On failure returns
// false with a message naming the key at fault.
bool parseCheckFile(const QByteArray &json, const QString &baseDir, GradingPlan *plan,
                    QString *error);
bool loadCheckFile(const QString &path, GradingPlan *plan, QString *error);

// What a check asks for, in the report's words.
QString expectedText(const CheckRule &check);
