// The idle window's cost with live sound attached, with and without a sound
// server (a private PulseAudio with a null sink, its monitor read). One
// short tune opens the output; the figures are the process's and the main
// thread's CPU time over wall time, first while the output is still open and
// silent, then once it has been closed for the silence.
#include "basic/sound_board.h"
#include "fluid_output.h"
#include "mainwindow/main_window.h"
#include "midi/note_generator.h"
#include "private_pulse.h"
#include "qt_basic_types.h"
#include "render/render_style.h"
#include "talking_clock_worker.h"
#include "ui_bench_main.h"
#include "window_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {
template <typename F> bool waitUntil(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

} // namespace

static void BM_IdleWindowWithSound(benchmark::State &state) {
    const bool withServer = state.range(0) != 0;
    PrivatePulse pulse;
    QTemporaryDir nowhere;
    if (withServer) {
        const QString why = pulse.start();
        if (!why.isEmpty()) {
            state.SkipWithError(qPrintable("no PulseAudio server: " + why));
            return;
        }
        qputenv("PULSE_SERVER", pulse.server().toLocal8Bit());
        // A null sink plays in real time, as a sound card does, only while
        // its monitor is read.
        if (!pulse.startRecording(false)) state.SkipWithError("the monitor cannot be read");
    } else {
        qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath("none")).toLocal8Bit());
    }
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
    w.runControl().calibrationTimeout();
    FluidSoundOutput out;
    NoteGenerator midi(&out);
    midi.setSustain(true);
    midi.setWallClock(&OutputLink::nowMs);
    TalkingClockWorker clock(out);
    SoundBoard board(midi, out, clock, voiceFilesIn(QString()));
    w.simulator().setSound(&board);
    for (auto _ : state) {
        midi.playString("C5;20");
        waitUntil([&] { return !midi.isPlaying(); }, 5000);
        const auto open = bench::corePercent(2000);
        if (!waitUntil([&] { return out.deviceSettled(); }, 20000))
            state.SkipWithError("the output never closed");
        const auto idle = bench::corePercent(5000);
        state.counters["open_core_percent"] = open.first;
        state.counters["open_main_thread_percent"] = open.second;
        state.counters["idle_core_percent"] = idle.first;
        state.counters["idle_main_thread_percent"] = idle.second;
    }
    w.simulator().setSound(nullptr);
    qunsetenv("PULSE_SERVER");
}
BENCHMARK(BM_IdleWindowWithSound)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
    return bench::runUiBenchmarks(argc, argv);
}
