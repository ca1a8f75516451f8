#include "behaviour_rig.h"

#include <QTest>

namespace {
// A scope whose probe A sits on VCC, and ticks run with it placed.
struct ScopeRig : Rig {
    Part *scope = add("示波器");
    InstrumentTraces &t = sim.scopeTraces();
    ScopeRig() { join(add("电源正VCC"), 0, scope, 0); }
};

using Buttons = InstrumentTraces::Buttons;
} // namespace

class TestInstrumentTraces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsStoppedAndEmpty() {
        InstrumentTraces t(8);
        QCOMPARE(t.traceCount(), 8);
        QVERIFY(!t.capturing());
        QCOMPARE(t.buttons(), (Buttons{true, false, false}));
        QCOMPARE(t.axisMinimum(), qint64(0));
        QCOMPARE(t.axisMaximum(), qint64(100));
        QCOMPARE(t.pointCount(0), 0);
    }

    void runShowsThePageOfTheNextPoint() {
        ScopeRig r;
        r.t.startCapture();
        r.tick(250);
        r.t.stopCapture();
        QCOMPARE(r.t.buttons(), (Buttons{true, false, true}));
        r.tick(20); // stopped: nothing recorded
        QCOMPARE(r.t.pointCount(0), 250);
        r.t.startCapture();
        QCOMPARE(r.t.axisMinimum(), qint64(200));
        QCOMPARE(r.t.axisMaximum(), qint64(300));
        r.tick(48);
        QCOMPARE(r.t.axisMinimum(), qint64(200));
        r.tick(); // the 300th point flips the page
        QCOMPARE(r.t.axisMinimum(), qint64(300));
        QCOMPARE(r.t.axisMaximum(), qint64(400));
        // Run, Stop, Run lost nothing: positions went on from 250, where one
        // point without a value marks the 20 ticks that went unrecorded.
        QCOMPARE(r.t.pointCount(0), 300);
        QCOMPARE(r.t.breaks(), std::vector<int>{250});
        for (int i = 0; i < 300; ++i)
            for (int trace = 0; trace < 8; ++trace)
                QVERIFY(InstrumentTraces::isGap(r.t.at(trace, i)) == (i == 250 || trace > 0));
    }

    // Only ticks that went by unrecorded make a break; it may be the point
    // that fills a page, and then flips it like any other.
    void breaksMarkOnlyTimeThatWentUnrecorded() {
        ScopeRig r;
        r.t.startCapture();
        r.tick(199);
        r.t.stopCapture();
        r.t.startCapture(); // no tick in between: nothing to mark
        r.tick();
        QCOMPARE(r.t.pointCount(0), 200);
        QVERIFY(r.t.breaks().empty());
        r.tick(99);
        r.t.stopCapture();
        r.tick(3);
        r.t.startCapture();
        QCOMPARE(r.t.axisMinimum(), qint64(200));
        r.tick();
        QCOMPARE(r.t.breaks(), std::vector<int>{299});
        QCOMPARE(r.t.axisMinimum(), qint64(300)); // the first real point is in view
        QCOMPARE(r.t.pointCount(0), 301);
        QCOMPARE(r.t.at(0, 300), 1.0f);
        // Clear forgets the breaks, and a new recording starts without one.
        r.t.stopCapture();
        r.tick(2);
        r.t.clearCapture();
        QVERIFY(r.t.breaks().empty());
        r.t.startCapture();
        r.tick(2);
        QCOMPARE(r.t.pointCount(0), 2);
        QVERIFY(r.t.breaks().empty());
    }

    void clearOnlyWhileStopped() {
        ScopeRig r;
        r.t.startCapture();
        r.tick(150);
        r.t.clearCapture(); // disabled while capturing
        QCOMPARE(r.t.pointCount(0), 150);
        QCOMPARE(r.t.axisMinimum(), qint64(100));
        r.t.stopCapture();
        r.t.clearCapture();
        for (int i = 0; i < 8; ++i) QCOMPARE(r.t.pointCount(i), 0);
        QCOMPARE(r.t.axisMinimum(), qint64(0));
        QCOMPARE(r.t.axisMaximum(), qint64(100));
        QVERIFY(!r.t.capturing());
        QCOMPARE(r.t.storageBytes(), std::size_t(0));
    }

    void capturingOutlivesTheScopePart() {
        ScopeRig r;
        r.t.startCapture();
        r.tick(3);
        r.c.deletePart(r.scope);
        r.tick(3); // no part, no points
        QVERIFY(r.t.capturing());
        QCOMPARE(r.t.pointCount(0), 3);
        r.add("示波器");
        r.tick(2); // a new scope feeds the same traces at once, after a break
        QCOMPARE(r.t.pointCount(0), 6);
        QCOMPARE(r.t.breaks(), std::vector<int>{3});
        QVERIFY(InstrumentTraces::isGap(r.t.at(0, 3)));
        QVERIFY(InstrumentTraces::isGap(r.t.at(0, 5)));
    }

    void scrollBarMovesTheRangeKeepingItsWidth() {
        InstrumentTraces t(1);
        t.scrollTimeAxis(100);
        t.scrollTo(42);
        QCOMPARE(t.axisMinimum(), qint64(42));
        QCOMPARE(t.axisMaximum(), qint64(142));
    }

    void badTraceIndicesAreIgnored() {
        InstrumentTraces t(1);
        t.appendSample(1, 0.5);
        t.appendGap(-1);
        QCOMPARE(t.pointCount(0), 0);
        QCOMPARE(t.pointCount(1), 0);
        QVERIFY(InstrumentTraces::isGap(t.at(0, 0)));
        QVERIFY(InstrumentTraces::isGap(t.at(3, 0)));
    }

    // Past its limit a recording drops its oldest whole blocks; positions,
    // the point count and paging keep counting from the capture's start.
    void dropsTheOldestBlocksPastTheLimit() {
        constexpr int B = InstrumentTraces::BlockPoints;
        QVERIFY(qint64(InstrumentTraces::DefaultBlockLimit - 1) * B + 1 >= 3'600'000);
        InstrumentTraces t(3, 3);
        const auto value = [](int i) { return float(i % 251) / 250.0f; };
        t.startCapture();
        const int n = 5 * B + 10;
        for (int i = 0; i < n; ++i) {
            t.appendSample(0, value(i));
            if (i % 2)
                t.appendGap(1);
            else
                t.appendSample(1, 1.0);
            t.appendSample(2, 0.5); // a steady probe: its blocks are shared
        }
        QCOMPARE(t.pointCount(0), n);
        QCOMPARE(t.pointCount(1), n);
        QCOMPARE(t.firstKept(), 3 * B); // blocks 3, 4 and the one being filled
        QVERIFY(InstrumentTraces::isGap(t.at(0, 3 * B - 1)));
        QVERIFY(InstrumentTraces::isGap(t.at(1, 0)));
        QCOMPARE(t.at(0, 3 * B), value(3 * B));
        QCOMPARE(t.at(0, n - 1), value(n - 1));
        QCOMPARE(t.at(1, 3 * B), 1.0f);
        QVERIFY(InstrumentTraces::isGap(t.at(1, 3 * B + 1)));
        QVERIFY(t.blockAt(0, 2).empty());
        QCOMPARE(int(t.blockAt(0, 3).size()), B);
        QCOMPARE(t.blockAt(0, 4)[7], value(4 * B + 7));
        QCOMPARE(int(t.blockAt(0, 5).size()), 10);
        QVERIFY(t.blockAt(0, 6).empty());
        // Dropping and reusing memory never touched the shared steady blocks.
        for (int i : {3 * B, 4 * B + 99, n - 1}) QCOMPARE(t.at(2, i), 0.5f);
        QCOMPARE(t.blockAt(2, 4)[B - 1], 0.5f);
        // A dropped block's memory takes the newest points: never more than the
        // limit and one spare per trace.
        QVERIFY(t.storageBytes() <= 3 * 4 * (B * sizeof(float) + 2 * sizeof(void *)));

        // Paging goes on in absolute positions.
        t.stopCapture();
        t.startCapture();
        QCOMPARE(t.axisMinimum(), qint64(n / 100 * 100));
        // A trace fed less often than the others falls behind what is kept: its
        // points count but read as gaps.
        t.appendSample(1, 0.5);
        QCOMPARE(t.pointCount(1), n + 1);
        InstrumentTraces lag(2, 2);
        for (int i = 0; i < 3 * B; ++i) lag.appendSample(0, 1.0);
        lag.appendSample(1, 0.5);
        QCOMPARE(lag.pointCount(1), 1);
        QVERIFY(InstrumentTraces::isGap(lag.at(1, 0)));

        // Clear starts a recording from position 0 again.
        t.stopCapture();
        t.clearCapture();
        QCOMPARE(t.firstKept(), 0);
        QCOMPARE(t.storageBytes(), std::size_t(0));
        t.appendSample(0, 0.25);
        QCOMPARE(t.at(0, 0), 0.25f);
    }

    // An open probe or a steady line fills whole blocks with one value: they
    // share one block per value across all traces, and read back unchanged.
    void steadyTracesShareTheirBlocks() {
        constexpr int B = InstrumentTraces::BlockPoints;
        InstrumentTraces t(8);
        const int n = 10 * B + 5;
        for (int i = 0; i < n; ++i) {
            for (int tr = 0; tr < 6; ++tr) t.appendSample(tr, 1.0);
            t.appendGap(6);
            t.appendSample(7, i == 5 * B + 3 ? 0.0 : 1.0); // one point differs
        }
        // Two shared blocks (1 and gap), trace 7's own block 5, a spare and the
        // block being filled per trace: far below 8 x 11 blocks.
        QVERIFY(t.storageBytes() < std::size_t(20) * B * sizeof(float));
        for (int tr = 0; tr < 6; ++tr) QCOMPARE(t.at(tr, 3 * B + 17), 1.0f);
        QVERIFY(InstrumentTraces::isGap(t.at(6, 9 * B)));
        QCOMPARE(t.at(7, 5 * B + 3), 0.0f);
        QCOMPARE(t.at(7, 5 * B + 4), 1.0f);
        QCOMPARE(t.at(0, n - 1), 1.0f);
        QCOMPARE(int(t.blockAt(6, 2).size()), B);
    }

    void storageStaysWithinEightBytesPerPoint() {
        InstrumentTraces t(8);
        const int n = 1'000'000;
        for (int i = 0; i < n; ++i)
            for (int tr = 0; tr < 8; ++tr) {
                if ((i + tr) % 3 == 0)
                    t.appendGap(tr);
                else
                    t.appendSample(tr, (i % 256) / 255.0);
            }
        QCOMPARE(t.pointCount(7), n);
        QVERIFY(t.storageBytes() <= std::size_t(8) * 8 * n);
        QVERIFY(InstrumentTraces::isGap(t.at(0, 999'999)));
        QCOMPARE(t.at(1, 999'999), float((999'999 % 256) / 255.0));
    }
};

QTEST_APPLESS_MAIN(TestInstrumentTraces)
#include "tst_instrument_traces.moc"
