// The full-palette tick timed without a benchmark library, so the same main
// runs natively and compiled to WebAssembly under node (make wasm-bench): five
// runs of 50,000 ticks after a warm-up, the median time per tick.
#include "full_palette.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    constexpr int Runs = 5;
    constexpr std::uint32_t Ticks = 50000;
    bench::FullPaletteRun f;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < 2000; ++i) f.tick(++n);
    std::vector<double> perTickUs;
    for (int r = 0; r < Runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < Ticks; ++i) f.tick(++n);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        perTickUs.push_back(took.count() / Ticks);
    }
    std::sort(perTickUs.begin(), perTickUs.end());
    std::printf("full-palette tick (%d parts, %d wires): median %.2f us, best %.2f us, worst %.2f "
                "us over %d runs of %u ticks\n",
                f.c.partCount(), f.wires, perTickUs[Runs / 2], perTickUs.front(), perTickUs.back(),
                Runs, unsigned(Ticks));
    return 0;
}
