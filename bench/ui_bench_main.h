#pragma once
// The main() of a benchmark that needs widgets: offscreen unless told
// otherwise, with the fonts the window uses.

#include "render/render_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <utility>

namespace bench {

inline double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Percent of one core used by the process and by the calling thread while
// the event loop runs for `ms`.
inline std::pair<double, double> corePercent(int ms) {
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const double secs = double(wall.elapsed()) / 1000.0;
    return {100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / secs,
            100.0 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) / secs};
}

inline int runUiBenchmarks(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    render::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace bench
