#include "circuit_fixture.h"
#include "example_fixture.h"
#include "sim/instrument_traces.h"
#include "sim/trace_export.h"
#include "sim/trace_measure.h"

#include <QBuffer>

#include <QTest>

#include <cmath>

namespace {
// One trace fed directly: '0', '1', '-' (gap) or a digit d for the value d/10.
InstrumentTraces fed(const char *points) {
    InstrumentTraces t(1);
    for (const char *p = points; *p; ++p) {
        if (*p == '-')
            t.appendGap(0);
        else if (*p == '0' || *p == '1')
            t.appendSample(0, *p - '0');
        else
            t.appendSample(0, (*p - '0') / 10.0);
    }
    return t;
}
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 1e-9;
}
constexpr double None = TraceStats::None;
} // namespace

class TestTraceMeasure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The example's clock: PORTB 2, WAIT 10 (12 ticks high), PORTB 0, WAIT 10,
    // GOTO (13 ticks low); each D flip-flop halves it.
    void dividerPeriodsFollowTheProgramsWait() {
        ExampleRun r;
        QVERIFY(r.load("d_divider"));
        r.capture(200);
        const InstrumentTraces &t = r.sim.scopeTraces();
        const TraceStats clock = measureTrace(t, 0, 0, 200);
        QCOMPARE(clock.period, 25.0);
        QCOMPARE(clock.highTime, 12.0);
        QCOMPARE(clock.lowTime, 13.0);
        QCOMPARE(clock.duty, 12.0 / 25.0);
        QCOMPARE(clock.rising, 8);
        QCOMPARE(clock.firstRising, 2);
        QCOMPARE(clock.frequency(0.001), 40.0);
        QVERIFY(clock.digital);
        QCOMPARE(measureTrace(t, 1, 0, 200).period, 50.0);
        QCOMPARE(measureTrace(t, 2, 0, 200).period, 100.0);
        // An unwired probe has only gaps: nothing to measure.
        const TraceStats open = measureTrace(t, 3, 0, 200);
        QCOMPARE(open.valued, 0);
        QVERIFY(std::isnan(open.period) && std::isnan(open.duty) && std::isnan(open.maximum));
    }

    // The clock captured, stopped for a few ticks and captured again read as
    // one signal with a short period across the join.
    void aCaptureStoppedAndStartedAgainIsNotOneSignal() {
        ExampleRun r;
        QVERIFY(r.load("d_divider"));
        r.capture(200);
        InstrumentTraces &t = r.sim.scopeTraces();
        t.stopCapture();
        runTicks(r.sim, 7);
        t.startCapture();
        runTicks(r.sim, 200);
        QCOMPARE(t.breaks(), std::vector<int>{200});
        for (int trace : {0, 1, 2}) {
            const TraceStats s = measureTrace(t, trace, 0, t.pointCount(0));
            QCOMPARE(s.period, 25.0 * (1 << trace));
        }
        // No edge is found at the join, whatever the levels either side.
        QVERIFY(findEdge(t, 0, 199, EdgeKind::Either) > 201);
        QVERIFY(findEdge(t, 0, 201, EdgeKind::Either, false) < 200);
        // The exports show the join as a position with no value anywhere.
        ExportSource src;
        for (int i = 0; i < 8; ++i) src.channels.push_back({&t, i, std::string(1, char('A' + i))});
        src.lines = &t;
        StringExportWriter csv;
        QVERIFY(writeCsv(csv, src));
        QVERIFY(csv.text.find("\r\n200,0.2,,,,,,,,,\r\n201,") != std::string::npos);
        StringExportWriter vcd;
        QVERIFY(writeVcd(vcd, src));
        QVERIFY(vcd.text.find("\n#200\nx!\nx\"\nx#\n#201\n") != std::string::npos);
    }

    // The point where the clock rises shows what the statement of the tick
    // before staged: the PORTB line; during the WAIT the line is the WAIT's.
    void lineHistoryNamesTheStatementOfEachTick() {
        ExampleRun r;
        QVERIFY(r.load("d_divider"));
        r.capture(60);
        const InstrumentTraces &t = r.sim.scopeTraces();
        QCOMPARE(t.lines().count(), 60);
        const qint64 rise = findEdge(t, 0, 0, EdgeKind::Rising);
        QCOMPARE(rise, 2);
        const ProgramLine made = t.lineAt(int(rise - 1));
        QCOMPARE(made.number, qint16(20));
        QCOMPARE(r.program.at(made.row).trimmed(), QStringLiteral("20 REM \"PORTB 2\""));
        QCOMPARE(t.lineAt(int(rise + 5)).number, qint16(30));
        QCOMPARE(findEdge(t, 0, 40, EdgeKind::Falling, false), 14 + 25);
        QCOMPARE(t.lineAt(14 + 25 - 1).number, qint16(40));
        // Outside the recording there is no line.
        QVERIFY(!t.lineAt(60).valid());
        QVERIFY(!t.lineAt(-1).valid());
    }

    void noProgramRecordsNoLine() {
        ExampleRun r;
        QVERIFY(r.load("d_divider"));
        r.sim.scopeTraces().startCapture();
        runTicks(r.sim, 5);
        QCOMPARE(r.sim.scopeTraces().lines().count(), 5);
        for (int i = 0; i < 5; ++i) QVERIFY(!r.sim.scopeTraces().lineAt(i).valid());
    }

    void measuresRanges_data() {
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("rising");
        QTest::addColumn<int>("falling");
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<bool>("digital");
        QTest::newRow("square") << "0011000110001100" << 0 << 16 << 3 << 3 << 5.0 << 0.4 << 0.0
                                << 1.0 << true;
        // A gap breaks the line: the level after it is a new start, no edge.
        QTest::newRow("gap is no edge")
            << "00-11-00" << 0 << 8 << 0 << 0 << None << 1.0 / 3 << 0.0 << 1.0 << true;
        // A period never spans a gap: only 2 to 6 is a whole one.
        QTest::newRow("no period across a gap")
            << "00110011-10011" << 0 << 14 << 3 << 2 << 4.0 << 0.5 << 0.0 << 1.0 << true;
        QTest::newRow("one edge, no period")
            << "0001111" << 0 << 7 << 1 << 0 << None << 4.0 / 7 << 0.0 << 1.0 << true;
        // Analog values change level at 0.5; 0.3 to 0.4 is no edge. The duty
        // comes from the whole stretches (2 high, 2 low).
        QTest::newRow("analog") << "3498349" << 0 << 7 << 2 << 1 << 4.0 << 0.5 << 0.3 << 0.9
                                << false;
        QTest::newRow("sub-range")
            << "0011000110001100" << 5 << 12 << 1 << 1 << None << 2.0 / 7 << 0.0 << 1.0 << true;
        QTest::newRow("empty range")
            << "0101" << 3 << 3 << 0 << 0 << None << None << None << None << true;
        // The first point of a range has no neighbour before it: no edge there.
        QTest::newRow("past the end")
            << "0101" << 2 << 100 << 1 << 0 << None << 0.5 << 0.0 << 1.0 << true;
    }
    void measuresRanges() {
        QFETCH(QString, points);
        QFETCH(int, first);
        QFETCH(int, end);
        const InstrumentTraces t = fed(qPrintable(points));
        const TraceStats s = measureTrace(t, 0, first, end);
        QTEST(int(s.rising), "rising");
        QTEST(int(s.falling), "falling");
        QFETCH(double, period);
        QFETCH(double, duty);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QVERIFY2(same(s.period, period), qPrintable(QString::number(s.period)));
        QVERIFY2(same(s.duty, duty), qPrintable(QString::number(s.duty)));
        QVERIFY(same(s.minimum, float(minimum)));
        QVERIFY(same(s.maximum, float(maximum)));
        QTEST(s.digital, "digital");
    }

    // Runs of equal points longer than a storage block and crossing blocks.
    void longRunsAcrossBlocks() {
        InstrumentTraces t(1);
        const int n = 3 * InstrumentTraces::BlockPoints + 17;
        for (int i = 0; i < n; ++i) t.appendSample(0, (i / 1000) % 2);
        const TraceStats s = measureTrace(t, 0, 0, n);
        QCOMPARE(s.period, 2000.0);
        QCOMPARE(s.highTime, 1000.0);
        QCOMPARE(s.rising, qint64((n / 1000) / 2));
        QCOMPARE(findEdge(t, 0, 1001, EdgeKind::Either), 2000);
        QCOMPARE(findEdge(t, 0, 1999, EdgeKind::Rising, false), 1000);
        QCOMPARE(findCrossing(t, 0, 0, 0.5, false), 2000);
    }

    // Measuring a growing recording in steps gives what one walk gives, wherever
    // the steps cut a stretch.
    void measuringInStepsMatchesOneWalk() {
        ExampleRun r;
        QVERIFY(r.load("d_divider"));
        r.capture(200);
        const InstrumentTraces &t = r.sim.scopeTraces();
        for (int trace : {0, 1, 2, 3})
            for (int step : {1, 7, 13, 25, 64}) {
                TraceMeasurer m;
                m.start(5);
                for (int end = 5; end <= 200; end += step) m.extendTo(t, trace, end);
                m.extendTo(t, trace, 200);
                const TraceStats a = m.stats(), b = measureTrace(t, trace, 5, 200);
                QCOMPARE(a.rising, b.rising);
                QCOMPARE(a.falling, b.falling);
                QCOMPARE(a.valued, b.valued);
                QVERIFY(same(a.period, b.period) && same(a.highTime, b.highTime) &&
                        same(a.lowTime, b.lowTime) && same(a.duty, b.duty));
            }
    }

    void lineHistoryLetsGoOfWholeBlocks() {
        LineHistory h;
        // A 50-line program, a new line every tick; line numbers may be negative.
        auto line = [](int i) {
            return ProgramLine{qint16(i % 50 * 1000 - 20000), quint16(i % 50)};
        };
        const int n = 2 * LineHistory::BlockPoints + 10;
        for (int i = 0; i < n; ++i) h.append(line(i));
        QCOMPARE(h.storageBytes() / n / 2, std::size_t(1)); // 2 bytes a tick, block slack aside
        const std::size_t before = h.storageBytes();
        h.keepFrom(LineHistory::BlockPoints + 5);
        QVERIFY(h.storageBytes() < before);
        QVERIFY(!h.at(LineHistory::BlockPoints + 4).valid());
        QCOMPARE(h.at(LineHistory::BlockPoints + 5), line(LineHistory::BlockPoints + 5));
        QCOMPARE(h.at(n - 1), line(n - 1));
        h.append({});
        QCOMPARE(h.count(), n + 1);
        QVERIFY(!h.at(n).valid());
    }

    void lineHistoryPastItsTableRecordsNoLine() {
        // More distinct lines than 16-bit codes: the earlier ones read back
        // exactly, the ones past the table read as no line, never as another.
        LineHistory h;
        const int distinct = 65535 + 3;
        for (int i = 0; i < distinct; ++i) h.append({qint16(i), quint16(i % 65535)});
        QCOMPARE(h.at(0), (ProgramLine{0, 0}));
        QCOMPARE(h.at(65534), (ProgramLine{qint16(65534), 65534}));
        QVERIFY(!h.at(65535).valid());
        QVERIFY(!h.at(distinct - 1).valid());
        // A line already in the table still reads back after it is full.
        h.append({0, 0});
        QCOMPARE(h.at(distinct), (ProgramLine{0, 0}));
        h.clear();
        h.append({qint16(70000), 9});
        QCOMPARE(h.at(0), (ProgramLine{qint16(70000), 9}));
    }
};

QTEST_GUILESS_MAIN(TestTraceMeasure)
#include "tst_trace_measure.moc"
