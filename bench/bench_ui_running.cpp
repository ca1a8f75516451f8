// The running window's cost: the blink program on a circuit holding every palette
// part, the frame clock at 1 ms (about 1000 ticks a second), painting offscreen.
// Reports the share of one core the process used over three seconds of wall time,
// with the debugger's variables panel shown (argument 1, as a student sees the
// window) and hidden (0), so that the panel's own cost reads beside the noise.
#include "mainwindow/main_window.h"
#include "mainwindow/variables_panel.h"
#include "ui_bench_main.h"
#include "window_widgets.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}
} // namespace

static void BM_RunningBlinkFullCircuit(benchmark::State &state) {
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
    w.runControl().calibrationTimeout(); // end calibration now
    Circuit &c = w.simulator().circuit();
    for (int s = 0; s < PaletteSlotCount; ++s) c.paletteItemClick(s);
    for (int i = 0; i < c.partCount(); ++i)
        c.movePartTo(c.partAt(i)->body, 20 + (i % 8) * 140, 20 + (i / 8) * 160);
    Part *mcu = c.mcu();
    for (int i = 0; i < c.partCount(); ++i)
        if (auto *led = partAs<AnodeLed>(c.partAt(i)))
            c.canvas().newConnection(mcu->pins[McuPin::PB0], led->pins[0], 0, 0);
    programEditor(w)->setPlainText(
        QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"DDRB 1\"\n20 REM \"PORTB 1\"\n"
                       "30 REM \"WAIT 50\"\n40 REM \"PORTB 0\"\n50 REM \"WAIT 50\"\n"
                       "60 REM \"GOTO 20\""));
    if (state.range(0) == 0) variablesPanel(w)->hide();
    w.runControl().run();
    frameTimer(w)->setInterval(1);
    for (auto _ : state) {
        const quint64 ticks0 = w.simulator().tickCount();
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // A real event loop, as the application runs, blocking between timer events.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double secs = double(wall.elapsed()) / 1000.0;
        state.counters["core_share_percent"] = 100.0 * cpu / secs;
        state.counters["ticks_per_second"] = double(w.simulator().tickCount() - ticks0) / secs;
    }
}
BENCHMARK(BM_RunningBlinkFullCircuit)
    ->ArgName("panel")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return bench::runUiBenchmarks(argc, argv);
}
