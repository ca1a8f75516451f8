// Statements per second of the VAREDUD executor alone: no tick, no parts, no
// sleep, just Step on a running program of loops, arithmetic and a subroutine.
#include "qt_core_types.h"
#include "sim/simulator.h"

#include <benchmark/benchmark.h>

namespace {
const QStringList TwentyLines = {
    "0 REM \"VAREDUD\"",
    "10 REM \"A = 0\"",
    "20 REM \"FOR I = 1 TO 100\"",
    "30 REM \"A = A + I * 2\"",
    "40 REM \"B = A / 3 - 1\"",
    "50 REM \"C = (A + B) * 2 AND 255\"",
    "60 REM \"IF C > 100 THEN 80\"",
    "70 REM \"D = D + 1\"",
    "80 REM \"FOR J = 1 TO 5\"",
    "90 REM \"E = E + J\"",
    "100 REM \"NEXT J\"",
    "110 REM \"F = SIN(I) + COS(I)\"",
    "120 REM \"G = G + 1\"",
    "130 REM \"H = A - B - C\"",
    "140 REM \"NEXT I\"",
    "150 REM \"GOSUB 200\"",
    "160 REM \"GOTO 10\"",
    "200 REM \"K = K + 1\"",
    "210 REM \"L = K * 3 <> 7\"",
    "220 REM \"RETURN\"",
};

void BM_ExecutorStatements(benchmark::State &state) {
    ManualClock clock;
    Simulator sim(&clock);
    sim.circuit().paletteItemClick(paletteSlotOf(PartClass::Microcontroller, 0));
    sim.run(stdTexts(TwentyLines));
    StatementExecutor &exec = sim.interpreter();
    for (auto _ : state) {
        const bool running = exec.step();
        benchmark::DoNotOptimize(running);
    }
    state.SetItemsProcessed(state.iterations());
    if (!sim.runState().running) state.SkipWithError("the program did not start");
}
BENCHMARK(BM_ExecutorStatements);
} // namespace

BENCHMARK_MAIN();
