#pragma once
// Stand-in for the runner engine's entry points while the engine is written
// elsewhere; the node front end compiles against it until then.

#include "runner_host.h"

#include <string>
#include <vector>

struct RunnerOptions {
    bool help = false;
};

bool parseRunnerArguments(const std::vector<std::string> &args, RunnerOptions *options,
                          std::string *error);
std::string runnerUsage();

struct RunnerResult {
    int exitCode = 0;
    std::string error; // for standard error when exitCode != 0
    std::string json;  // the report on success
};

RunnerResult runRunner(const RunnerOptions &options, RunnerHost &host);
