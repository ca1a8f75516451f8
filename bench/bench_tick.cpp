// One simulation tick of a circuit holding every palette part, wired, with port
// levels changing every tick as a running program would change them, both
// instruments capturing. Budget: median under 10 us.

#include "full_palette.h"

#include <benchmark/benchmark.h>

#include <QList>

namespace {
void BM_TickFullPalette(benchmark::State &state) {
    bench::FullPaletteRun f;
    std::uint32_t n = 0;
    for (auto _ : state) f.tick(++n);
    state.counters["parts"] = f.c.partCount();
    state.counters["wires"] = f.wires;
}
BENCHMARK(BM_TickFullPalette);

// A net of 20 pins: VCC and 19 microcontroller pins in a chain.
struct BigNet {
    Simulator sim;
    Circuit &c = sim.circuit();
    Part *vcc;
    BigNet() {
        vcc = c.paletteItemClick(paletteSlotOf(PartClass::PowerRail, 0));
        Part *mcu = c.paletteItemClick(paletteSlotOf(PartClass::Microcontroller, 0));
        c.canvas().newConnection(vcc->pins[0], mcu->pins[0], 0, 0);
        for (int i = 1; i < 19; ++i) c.canvas().newConnection(mcu->pins[i - 1], mcu->pins[i], 0, 0);
    }
};

void BM_ReadNetLevel20Pins(benchmark::State &state) {
    BigNet b;
    if (b.c.netMembers(b.vcc->pins[0]).size() != 20) state.SkipWithError("net is not 20 pins");
    for (auto _ : state) benchmark::DoNotOptimize(b.c.readNetLevel(b.vcc->pins[0]));
}
BENCHMARK(BM_ReadNetLevel20Pins);

// The literal walk over the same net, for comparison with the cached reading.
void BM_CollectNet20Pins(benchmark::State &state) {
    BigNet b;
    std::vector<int> out;
    out.reserve(64);
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(b.c.collectNet(b.vcc->pins[0], out));
    }
}
BENCHMARK(BM_CollectNet20Pins);
} // namespace

BENCHMARK_MAIN();
