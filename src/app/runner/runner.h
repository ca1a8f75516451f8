#pragma once
// The headless runner: loads a circuit and a program, runs a number of ticks with
// scripted user actions, and reports what a student would see as JSON.

#include "sim/scripted_actions.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

using RunnerAction = ScriptedAction;

struct RunnerWatch {
    int part = -1;
    int pin = -1;
};

struct RunnerOptions {
    QString circuit;
    QString program;
    std::int64_t ticks = 1000;
    double deltaTime = 0.001;
    std::vector<RunnerAction> actions;
    std::vector<RunnerWatch> watches;
    std::vector<qint32> breaks; // program line numbers to pause before
    QString save;
    QString audioOut;
    QString csv; // both instrument windows' recordings, oscilloscope first
    QString vcd;
    QTime timeOfDay = QTime(12, 0, 0);
    bool help = false;
};

// Parses the command line (without the program name). On failure returns false
// and sets `error` to a message for standard error.
bool parseRunnerArguments(const QStringList &args, RunnerOptions *options, QString *error);
QString runnerUsage();

struct RunnerResult {
    int exitCode = 0;
    QString error;      // for standard error when exitCode != 0
    QJsonObject report; // the JSON document on success
};

RunnerResult runRunner(const RunnerOptions &options);
