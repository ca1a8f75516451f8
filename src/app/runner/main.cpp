// vevuza-run: the simulator without a window, for teachers' scripts, the test
// suite and the benchmarks.
#include "desktop_runner_host.h"
#include "qt_core_types.h"
#include "runner.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// Converts UTF-8 message text to the locale's 8-bit encoding for the console. The array is
// returned by value, so a constData() pointer taken from it holds only until the end of the
// calling statement.
QByteArray local(const std::string &text) {
    return qtText(text).toLocal8Bit();
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    RunnerOptions options;
    std::string error;
    if (!parseRunnerArguments(stdTexts(app.arguments().mid(1)), &options, &error)) {
        std::fprintf(stderr, "vevuza-run: %s\n\n%s", local(error).constData(),
                     local(runnerUsage()).constData());
        return 2;
    }
    // Checked before the run because a parse that stopped at --help leaves the circuit path unset.
    if (options.help) {
        std::fputs(local(runnerUsage()).constData(), stdout);
        return 0;
    }
    DesktopRunnerHost host;
    const RunnerResult r = runRunner(options, host);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "vevuza-run: %s\n", local(r.error).constData());
        return r.exitCode;
    }
    // Written by length and without local(), so the document's bytes do not depend on the locale.
    std::fwrite(r.json.data(), 1, r.json.size(), stdout);
    return 0;
}
