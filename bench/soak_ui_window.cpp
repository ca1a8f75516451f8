// The window left running for a lesson: the full-palette circuit, the program
// printing a line every five statements, both instrument windows open and
// capturing, the frame clock at 1 ms, offscreen, for ten minutes of wall time
// (--seconds=N to change). Reports resident memory at the start, after the
// first minute and at the end. Budget: less than 20 MB growth after the first
// minute.
//
// Not part of `make bench`; run it with `make soak` or alone:
// QT_QPA_PLATFORM=offscreen build-bench/bench/soak_ui_window [--seconds=N].

#include "full_palette.h"
#include "instruments/scope_window.h"
#include "mainwindow/main_window.h"
#include "soak_support.h"
#include "ui_bench_main.h"
#include "window_widgets.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int g_seconds = 600;

void BM_SoakWindow(benchmark::State &state) {
    for (auto _ : state) {
        MainWindow w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
        w.runControl().calibrationTimeout();
        Simulator &sim = w.simulator();
        bench::buildFullPalette(sim);
        Circuit &c = sim.circuit();
        for (int i = 0; i < c.partCount(); ++i)
            c.movePartTo(c.partAt(i)->body, 20 + (i % 8) * 140, 20 + (i / 8) * 160);
        OscilloscopeWindow scope(sim);
        AudioAnalyserWindow audio(sim);
        scope.show();
        audio.show();
        programEditor(w)->setPlainText(bench::FloodProgram.join(u'\n'));
        w.runControl().run();
        frameTimer(w)->setInterval(1);

        QElapsedTimer wall;
        wall.start();
        // The recordings are meant to grow for their first hour; reported apart
        // so what else grows shows.
        const auto recordingMiB = [&] {
            return double(sim.scopeTraces().storageBytes() + sim.audioTraces().storageBytes()) /
                   (1024.0 * 1024.0);
        };
        const double start = bench::residentMiB();
        double afterMinute = start, recordingAfterMinute = 0;
        bool minuteTaken = false;
        QEventLoop loop;
        QTimer sample;
        sample.setInterval(10'000);
        QObject::connect(&sample, &QTimer::timeout, [&] {
            const double s = double(wall.elapsed()) / 1000.0;
            const double rss = bench::residentMiB();
            if (!minuteTaken && s >= 60.0) {
                afterMinute = rss;
                recordingAfterMinute = recordingMiB();
                minuteTaken = true;
            }
            std::fprintf(stderr, "%6.0f s  %7.1f MiB  %10llu ticks  %lld lines\n", s, rss,
                         static_cast<unsigned long long>(sim.tickCount()),
                         static_cast<long long>(sim.messages().appendedCount()));
            if (s >= g_seconds - 0.5) loop.quit();
        });
        sample.start();
        QTimer::singleShot(g_seconds * 1000 + 5000, &loop, &QEventLoop::quit);
        loop.exec();
        const double secs = double(wall.elapsed()) / 1000.0;
        const double end = bench::residentMiB();
        state.counters["seconds"] = secs;
        state.counters["ticks_per_second"] = double(sim.tickCount()) / secs;
        state.counters["resident_start_MiB"] = start;
        state.counters["resident_1min_MiB"] = afterMinute;
        state.counters["resident_end_MiB"] = end;
        state.counters["growth_after_1min_MiB"] = end - afterMinute;
        state.counters["recording_growth_after_1min_MiB"] = recordingMiB() - recordingAfterMinute;
        state.counters["lines_printed"] = double(sim.messages().appendedCount());
        state.counters["memo_lines"] = messageView(w)->blockCount();
        state.counters["running"] = sim.runState().running;
        sim.stop();
        c.removeAll(); // nothing to ask at close
    }
}
BENCHMARK(BM_SoakWindow)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    if (const char *s = bench::takeOption(argc, argv, "--seconds="))
        g_seconds = std::max(1, std::atoi(s));
    return bench::runUiBenchmarks(argc, argv);
}
