// The program checker on a long program: a student presses Run and the findings
// must be in the message pane before "开始" without a noticeable pause.
#include "basic/program_checker.h"
#include "qt_core_types.h"

#include <benchmark/benchmark.h>

namespace {
// 1,000 editor lines: the header, comments, correct statements of every kind,
// and one line in twenty with a fault the checker explains.
QStringList thousandLines() {
    static const char *const statements[] = {"A = A + 1",
                                             "IF A > 100 THEN %1",
                                             "FOR I = 1 TO 10",
                                             "PRINT A * 2",
                                             "NEXT I",
                                             "PORTB A AND 255",
                                             "WAIT 5",
                                             "GOSUB %1",
                                             "MOTOR 100, -100",
                                             "DDRB 255",
                                             "B = (A - 3) / 2",
                                             "GOTO %1",
                                             "LED 5",
                                             "C = ADC0",
                                             "PLAY 1A3A5C",
                                             "VOICEX 7",
                                             "D = SIN(A) + COS(B)",
                                             "KEY 2",
                                             "E = PINB AND 4",
                                             "RETURN"};
    static const char *const faults[] = {"print a",   "PORTB = 1", "IF A == 5 THEN 10",
                                         "LET A = 5", "NEXT",      "A = 1 : B = 2"};
    QStringList lines{QStringLiteral("0 REM \"VAREDUD\"")};
    int number = 10;
    for (int i = 1; i < 1000; ++i) {
        if (i % 10 == 0) {
            lines << QStringLiteral("这一段说明第 %1 行以后的程序").arg(number);
            continue;
        }
        QString s = i % 20 == 7 ? QString::fromLatin1(faults[(i / 20) % 6])
                                : QString::fromLatin1(statements[i % 20]).arg(number + 30);
        if (i % 50 == 3) s.replace(u'=', QChar(0xFF1D)); // a full-width equals sign
        lines << QStringLiteral("%1 REM \"%2\"").arg(number).arg(s);
        number += 10;
    }
    return lines;
}

void BM_CheckThousandLines(benchmark::State &state) {
    const std::vector<std::string> lines = stdTexts(thousandLines());
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto found = checkProgram(lines, true);
        findings = found.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = double(findings);
}
BENCHMARK(BM_CheckThousandLines)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
