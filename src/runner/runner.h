#pragma once
// The headless runner: loads a circuit and a program, runs a number of ticks with
// scripted user actions, and reports what a student would see as JSON.

#include "runner_host.h"
#include "sim/scripted_actions.h"

#include <cstdint>
#include <string>
#include <vector>

using RunnerAction = ScriptedAction;

struct RunnerWatch {
    int part = -1;
    int pin = -1;
};

struct RunnerOptions {
    std::string circuit;
    std::string program;
    std::int64_t ticks = 1000;
    double deltaTime = 0.001;
    std::vector<RunnerAction> actions;
    std::vector<RunnerWatch> watches;
    std::vector<std::int32_t> breaks; // program line numbers to pause before
    std::string save;
    std::string audioOut;
    std::string csv; // both instrument windows' recordings, oscilloscope first
    std::string vcd;
    int timeOfDay = 12 * 3600; // seconds since midnight
    bool help = false;
};

// Parses the command line (without the program name). On failure returns false
// and sets `error` to a message for standard error.
bool parseRunnerArguments(const std::vector<std::string> &args, RunnerOptions *options,
                          std::string *error);
std::string runnerUsage();

struct RunnerResult {
    int exitCode = 0;
    std::string error; // for standard error when exitCode != 0
    std::string json;  // the finished report on success
};

RunnerResult runRunner(const RunnerOptions &options, RunnerHost &host);
