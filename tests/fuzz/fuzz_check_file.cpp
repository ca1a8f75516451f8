// Feeds arbitrary bytes to the teacher's check-file reader. Beyond "no crash, no
// sanitizer report": a refused file says why and names the check file, and an
// accepted one holds a plan the grader can run as it stands (at least one check,
// names unique, every tick and window inside the run) and reads the same twice.
// Relative circuit paths resolve in a folder holding one small circuit, so a
// mutated file can reach the circuit reading too.

#include "grading/check_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_check_file: %s\n", what);
    std::abort();
}

const QString &baseDir() {
    static QTemporaryDir dir;
    static const bool made = [] {
        QFile f(dir.filePath(QStringLiteral("c.dps")));
        return dir.isValid() && f.open(QIODevice::WriteOnly) &&
               f.write("<?xml version=\"1.0\"?>\r\n<XML>\r\n  <ObjList/>\r\n</XML>\r\n") > 0;
    }();
    if (!made) fail("could not make the circuit folder");
    static const QString path = dir.path();
    return path;
}

bool inRun(qint64 tick, qint64 ticks) {
    return tick >= 1 && tick <= ticks;
}

void checkPlan(const GradingPlan &plan) {
    if (plan.ticks < 1 || plan.ticks > MaxGradingTicks) fail("ticks outside their bounds");
    if (!(plan.deltaTime > 0) || !(plan.maxSeconds > 0)) fail("a non-positive time");
    if (plan.checks.empty()) fail("an accepted plan without checks");
    QSet<QString> names;
    for (const CheckRule &c : plan.checks) {
        if (c.name.isEmpty()) fail("a check without a name");
        if (names.contains(c.name)) fail("two checks with one name");
        names.insert(c.name);
        if (c.tick != 0 && !inRun(c.tick, plan.ticks)) fail("a check's tick outside the run");
        if (c.type == CheckType::Waveform &&
            (!inRun(c.from, plan.ticks) || !inRun(c.to, plan.ticks) || c.from >= c.to))
            fail("a waveform window outside the run or empty");
        if ((c.hasRange && c.range.low > c.range.high) ||
            (c.hasPeriod && c.period.low > c.period.high) ||
            (c.hasDuty && c.duty.low > c.duty.high))
            fail("a range whose low end is above its high end");
        if (c.type == CheckType::Variable && (c.variable < 0 || c.variable > 25))
            fail("a variable outside A to Z");
        for (int n : c.notes)
            if (n < 0 || n > 127) fail("a note outside MIDI's range");
        if (expectedText(c).isEmpty()) fail("a check the report cannot describe");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray json = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    GradingPlan plan;
    QString error;
    const bool ok = parseCheckFile(json, baseDir(), &plan, &error);
    if (!ok) {
        if (error.isEmpty()) fail("refusal without a message");
        if (!error.contains(QStringLiteral("检查文件")))
            fail("a message that does not name the check file");
        return 0;
    }
    if (!error.isEmpty()) fail("an accepted file with an error message");
    checkPlan(plan);

    GradingPlan again;
    QString againError;
    if (!parseCheckFile(json, baseDir(), &again, &againError))
        fail("the same bytes refused the second time");
    if (again.checks.size() != plan.checks.size() || again.ticks != plan.ticks ||
        again.circuitBytes != plan.circuitBytes)
        fail("the same bytes read differently the second time");
    return 0;
}
