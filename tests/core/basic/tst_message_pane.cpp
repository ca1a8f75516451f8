/*
 * Checks a message pane that holds a fixed number of first lines and a rolling window of the
 * newest, with a note between them that counts what was dropped. Small panes are filled directly
 * to test the edges; then a looping program fills the simulator's own pane through ticks. Line
 * indexes and counters cover everything appended since the last clear, not only what is still
 * held.
 */
#include "basic/message_pane.h"
#include "circuit_fixture.h"
#include "qt_core_types.h"

#include <QTest>

namespace {
QStringList numbered(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}
} // namespace

class TestMessagePane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A pane keeping the first 3 and the newest 5 lines, filled with the
    // numbers 1 to n.
    void keepsFirstAndNewestLines_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<qint64>("dropped");
        QTest::newRow("head only") << 2 << numbered(1, 2) << qint64(0);
        QTest::newRow("head full") << 3 << numbered(1, 3) << qint64(0);
        // 8 is exactly 3 + 5, the last size at which no note appears.
        QTest::newRow("both full, nothing dropped") << 8 << numbered(1, 8) << qint64(0);
        // The ninth line pushes 4 out of the newest five, so 1 to 3, the note and 5 to 9 remain.
        QTest::newRow("one dropped")
            << 9 << numbered(1, 3) + QStringList{"……已省略 1 行……"} + numbered(5, 9) << qint64(1);
        // 1000 - 3 - 5 = 992 dropped, and the newest five start at 996.
        QTest::newRow("many dropped")
            << 1000 << numbered(1, 3) + QStringList{"……已省略 992 行……"} + numbered(996, 1000)
            << qint64(992);
    }
    void keepsFirstAndNewestLines() {
        QFETCH(int, n);
        QFETCH(QStringList, shown);
        QFETCH(qint64, dropped);
        MessagePane pane(3, 5);
        QStringList seen;
        pane.onAppend = [&](const std::string &line) { seen << qtText(line); };
        for (int i = 1; i <= n; ++i) pane.appendLine(std::to_string(i));
        QCOMPARE(qtTexts(pane.lines()), shown);
        QCOMPARE(pane.droppedCount(), dropped);
        QCOMPARE(pane.appendedCount(), qint64(n));
        QCOMPARE(seen.size(), n); // every line is announced, dropped or not
        // Lines are numbered from the clear; dropped ones are no longer held.
        QCOMPARE(qtText(pane.lineAt(0)), QStringLiteral("1"));
        QCOMPARE(qtText(pane.lineAt(n - 1)), QString::number(n));
        // Index 3 is the fourth line, the first one past the head and so the first to be dropped.
        if (dropped > 0) QVERIFY(pane.lineAt(3).empty());
        QVERIFY(pane.lineAt(n).empty());

        pane.clear();
        QVERIFY(pane.lines().empty());
        QCOMPARE(pane.droppedCount(), qint64(0));
        pane.appendLine("x");
        QCOMPARE(qtTexts(pane.lines()), QStringList{"x"});
    }

    // A student's loop printing for a lesson: "开始" and the first lines stay,
    // the newest 10,000 follow the note, and memory stays bounded.
    void printingLoopKeepsStartAndNewest() {
        ManualClock clock;
        Simulator sim(&clock);
        place(sim.circuit(), "单片机MCU");
        sim.run({"0 REM \"VAREDUD\"", "10 REM \"A = A + 1\"", "20 REM \"PRINT A\"",
                 "30 REM \"GOTO 10\""});
        // The loop has three statements, one per tick, so 36,000 ticks print about 12,000 lines.
        runTicks(sim, 3 * 12'000);
        const int printed = sim.regs().vars[0];
        QVERIFY(printed >= 11'999);
        const MessagePane &pane = sim.messages();
        const QStringList lines = qtTexts(pane.lines());
        QCOMPARE(lines.size(), 100 + 1 + 10'000);
        QCOMPARE(lines.first(), QStringLiteral("开始"));
        QCOMPARE(lines.at(1), QStringLiteral("> 1 <"));
        QCOMPARE(lines.at(99), QStringLiteral("> 99 <"));
        // The extra 1 is the "开始" line, which also takes a place in the head. With 12,000 printed,
        // 12,001 - 10,100 = 1,901 are dropped.
        const qint64 dropped = printed + 1 - 100 - 10'000;
        QCOMPARE(pane.droppedCount(), dropped);
        QCOMPARE(lines.at(100), QStringLiteral("……已省略 %1 行……").arg(dropped));
        // The oldest of the newest 10,000: with 12,000 printed this is 2,001.
        QCOMPARE(lines.at(101), QStringLiteral("> %1 <").arg(printed - 9'999));
        QCOMPARE(lines.last(), QStringLiteral("> %1 <").arg(printed));

        sim.stop();
        // The stop is carried out by the next tick, which adds the closing line.
        runTicks(sim, 1);
        QCOMPARE(qtTexts(pane.lines()).last(), QStringLiteral("结束"));
        // A new run starts a new pane.
        sim.run({"0 REM \"VAREDUD\"", "10 REM \"PRINT 7\""});
        runTicks(sim, 3);
        QCOMPARE(qtTexts(pane.lines()), (QStringList{"开始", "> 7 <", "结束"}));
    }
};

QTEST_APPLESS_MAIN(TestMessagePane)
#include "tst_message_pane.moc"
