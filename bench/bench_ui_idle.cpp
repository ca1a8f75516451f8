// The window at rest: CPU time over wall time while nothing runs, for the
// main window with an empty canvas, with the blink lesson loaded and stopped,
// and, as the floor any widget program pays, a bare window holding a text
// editor. No sound back end is attached (bench_ui_idle_sound covers that).
#include "mainwindow/main_window.h"
#include "ui_bench_main.h"
#include "window_widgets.h"

#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {
constexpr int MeasureMs = 5000;
} // namespace

static void BM_IdleMainWindow(benchmark::State &state) {
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
    w.runControl().calibrationTimeout();
    if (state.range(0) == 1) {
        const std::string examples = VEVUZA_SOURCE_DIR "/examples/";
        if (!w.document().loadFrom(examples + "blink.dps") ||
            !w.document().loadProgramFrom(examples + "blink.txt"))
            state.SkipWithError("the blink example cannot be read");
        // Ran once and stopped, as a lesson leaves it.
        w.runControl().run();
        QTest::qWait(500);
        w.simulator().stop();
    }
    QTest::qWait(1000); // the last ticks settle
    for (auto _ : state) {
        const quint64 ticks = w.simulator().tickCount();
        state.counters["idle_core_percent"] = bench::corePercent(MeasureMs).first;
        state.counters["ticks_per_second"] =
            double(w.simulator().tickCount() - ticks) * 1000.0 / MeasureMs;
    }
    w.simulator().circuit().removeAll(); // nothing to ask at close
}
BENCHMARK(BM_IdleMainWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// What a window with a text editor and nothing else costs the same machine.
static void BM_IdleBareWindow(benchmark::State &state) {
    QPlainTextEdit w;
    w.resize(828, 589);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
    QTest::qWait(1000);
    for (auto _ : state) state.counters["idle_core_percent"] = bench::corePercent(MeasureMs).first;
}
BENCHMARK(BM_IdleBareWindow)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
    return bench::runUiBenchmarks(argc, argv);
}
