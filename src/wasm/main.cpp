// vevuza-run under node: the headless runner's engine with a host that reads
// and writes the machine's files directly, so scripts run it as they run the
// desktop runner and get the same report.
#include "node_runner_host.h"
#include "runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RunnerOptions options;
    std::string error;
    if (!parseRunnerArguments(args, &options, &error)) {
        std::fprintf(stderr, "vevuza-run: %s\n\n%s", error.c_str(), runnerUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(runnerUsage().c_str(), stdout);
        return 0;
    }
    NodeRunnerHost host;
    const RunnerResult r = runRunner(options, host);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "vevuza-run: %s\n", r.error.c_str());
        return r.exitCode;
    }
    std::fflush(stdout);
    if (!writeToDescriptor(1, r.json)) {
        std::fprintf(stderr, "vevuza-run: %s\n", std::strerror(errno));
        return 4;
    }
    return 0;
}
