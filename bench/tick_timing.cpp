// The full-palette tick timed without a benchmark library, so the same main
// runs natively and compiled to WebAssembly under node (make wasm-bench): five
// runs of 50,000 ticks after a warm-up, the median time per tick, wall and CPU
// (the CPU figure is what a tick costs on a machine busy with other work).
#include "full_palette.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// clock() under emscripten counts wall time; node knows the process's CPU time.
// clang-format off
EM_JS(double, cpuSeconds, (), {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1e6;
});
// clang-format on
#else
double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}
#endif

int main() {
    constexpr int Runs = 5;
    constexpr std::uint32_t Ticks = 50000;
    bench::FullPaletteRun f;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < 2000; ++i) f.tick(++n);
    std::vector<double> wallUs, cpuUs;
    for (int r = 0; r < Runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        for (std::uint32_t i = 0; i < Ticks; ++i) f.tick(++n);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        wallUs.push_back(took.count() / Ticks);
        cpuUs.push_back((cpuSeconds() - cpuStart) * 1e6 / Ticks);
    }
    std::sort(wallUs.begin(), wallUs.end());
    std::sort(cpuUs.begin(), cpuUs.end());
    std::printf("full-palette tick (%d parts, %d wires), median of %d runs of %u ticks: "
                "wall %.2f us, CPU %.2f us\n",
                f.c.partCount(), f.wires, Runs, unsigned(Ticks), wallUs[Runs / 2], cpuUs[Runs / 2]);
    return 0;
}
