// The grader on a class: 100 submissions (each its own circuit and program, the
// blink exercise) of 10,000 ticks each, graded on two worker threads with a
// waveform check sampled every tick. Budget: under 10 s on the 2-core machine.

#include "document/dps_writer.h"
#include "document/text_files.h"
#include "grading/grading.h"
#include "sim/simulator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A microcontroller with an LED on PB0, as a student would save it.
QByteArray blinkCircuit() {
    Simulator sim;
    Circuit &c = sim.circuit();
    Part *mcu = c.paletteItemClick(paletteSlotOf(PartClass::Microcontroller, 0));
    Part *led = c.paletteItemClick(paletteSlotOf(PartClass::AnodeLed, 1)); // LED3
    c.canvas().newConnection(mcu->pins[McuPin::PB0], led->pins[0], 0, 0);
    return QByteArray::fromStdString(writeDocument(c));
}

const QStringList BlinkProgram = {
    QStringLiteral("0 REM \"VAREDUD\""),  QStringLiteral("10 REM \"DDRB 1\""),
    QStringLiteral("20 REM \"PORTB 1\""), QStringLiteral("30 REM \"WAIT 50\""),
    QStringLiteral("40 REM \"PORTB 0\""), QStringLiteral("50 REM \"WAIT 50\""),
    QStringLiteral("60 REM \"GOTO 20\"")};

struct ClassFolder {
    QTemporaryDir dir;
    std::vector<Submission> submissions;
    GradingPlan plan;

    explicit ClassFolder(int students, qint64 ticks) {
        const QByteArray circuit = blinkCircuit();
        const QByteArray program = encodeProgramText(BlinkProgram);
        QString error;
        for (int i = 0; i < students; ++i) {
            const QString sub =
                dir.filePath(QStringLiteral("student%1").arg(i, 3, 10, QLatin1Char('0')));
            QDir().mkpath(sub);
            saveFileAtomically(sub + QStringLiteral("/circuit.dps"), circuit, &error);
            saveFileAtomically(sub + QStringLiteral("/program.txt"), program, &error);
        }
        const QByteArray check = QStringLiteral(
                                     R"({"circuit": "student", "ticks": %1, "checks": [
            {"type": "waveform", "pin": "PB0", "from": 200, "to": %1, "period": [100, 110], "duty": [45, 55]},
            {"type": "program", "equals": "running"}]})")
                                     .arg(ticks)
                                     .toUtf8();
        parseCheckFile(check, dir.path(), &plan, &error);
        findSubmissions(dir.path(), &submissions, &error);
    }
};

void gradeClass(benchmark::State &state, int students, int threads) {
    ClassFolder folder(students, 10000);
    for (auto _ : state) {
        // Finding the submissions is part of what a teacher waits for.
        std::vector<Submission> subs;
        QString error;
        findSubmissions(folder.dir.path(), &subs, &error);
        const auto results = gradeAll(folder.plan, subs, threads);
        for (const SubmissionResult &r : results)
            if (!r.passed()) state.SkipWithError(qPrintable(r.name + u' ' + r.reason));
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["ticks/s"] = benchmark::Counter(
        double(students) * 10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GradeHundredSubmissionsTwoThreads(benchmark::State &state) {
    gradeClass(state, 100, 2);
}
BENCHMARK(BM_GradeHundredSubmissionsTwoThreads)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_GradeOneSubmission(benchmark::State &state) {
    gradeClass(state, 1, 1);
}
BENCHMARK(BM_GradeOneSubmission)->Unit(benchmark::kMillisecond)->UseRealTime();

// A check file of 40,000 checks (a generated one, say every pin at every
// hundredth tick): reading it grows with its length. Budget: under 1 s.
void BM_LoadFortyThousandChecks(benchmark::State &state) {
    QByteArray json = R"({"circuit": "student", "ticks": 100000, "checks": [)";
    for (int i = 0; i < 40000; ++i)
        json +=
            QStringLiteral(
                R"(%1{"name": "c%2", "type": "level", "pin": "PB%3", "tick": %4, "equals": %5})")
                .arg(i ? QStringLiteral(",") : QString())
                .arg(i)
                .arg(i % 8)
                .arg(1 + i)
                .arg(i % 2)
                .toUtf8();
    json += "]}";
    for (auto _ : state) {
        GradingPlan plan;
        QString error;
        if (!parseCheckFile(json, QString(), &plan, &error)) state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(plan.checks.data());
    }
}
BENCHMARK(BM_LoadFortyThousandChecks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
