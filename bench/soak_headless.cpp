// One simulated hour of a lesson left running, headless: the full-palette
// circuit, a program printing a line every five statements, both instruments
// capturing, 3,600,000 ticks. Reports the peak resident memory of the process.
// Budget: under 150 MB.
//
// Not part of `make bench` (it runs for about a minute); run it with
// `make soak` or alone: build-bench/bench/soak_headless [--ticks=N].

#include "full_palette.h"
#include "qt_core_types.h"
#include "soak_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

qint64 g_ticks = 3'600'000;

void BM_SoakHeadlessHour(benchmark::State &state) {
    for (auto _ : state) {
        ManualClock clock;
        Simulator sim(&clock);
        bench::buildFullPalette(sim);
        sim.run(stdTexts(bench::FloodProgram));
        const double start = bench::residentMiB();
        for (qint64 n = 1; n <= g_ticks; ++n) {
            clock.now += 1000;
            sim.tick(0.001, 0.001 * double(n));
        }
        state.counters["ticks"] = double(g_ticks);
        state.counters["resident_start_MiB"] = start;
        state.counters["resident_end_MiB"] = bench::residentMiB();
        state.counters["peak_resident_MiB"] = bench::peakResidentMiB();
        state.counters["lines_printed"] = double(sim.messages().appendedCount());
        state.counters["lines_held"] = double(sim.messages().lines().size());
        state.counters["trace_MiB"] =
            double(sim.scopeTraces().storageBytes() + sim.audioTraces().storageBytes()) /
            (1024.0 * 1024.0);
        state.counters["running"] = sim.runState().running;
    }
}
BENCHMARK(BM_SoakHeadlessHour)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    if (const char *ticks = bench::takeOption(argc, argv, "--ticks=")) g_ticks = std::atoll(ticks);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
