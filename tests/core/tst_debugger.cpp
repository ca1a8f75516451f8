// The debugger in the simulator: breakpoints on editor lines, single steps, the
// line that runs next, the button table with Step, and the variables panel's rows.
#include "circuit_fixture.h"
#include "core_printers.h"
#include "qt_core_types.h"

#include <QTest>

namespace {
// Editor lines 1..8; the comment on line 2 has no number.
const QStringList Blink{"0 REM \"VAREDUD\"",  "把 PB0 设为输出",   "10 REM \"DDRB 1\"",
                        "20 REM \"PORTB 1\"", "30 REM \"WAIT 3\"", "40 REM \"PORTB 0\"",
                        "50 REM \"WAIT 3\"",  "60 REM \"GOTO 20\""};

struct Rig {
    ManualClock clock;
    Simulator sim{&clock};
    Rig() { place(sim.circuit(), "单片机MCU"); }
    // The program line number of the editor line that runs next; 0 for none.
    int next() {
        const int e = sim.nextEditorLine();
        return e > 0 ? sim.program().row(e - 1).numberValue : 0;
    }
};
} // namespace

class TestDebugger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonTable_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("enabled"); // Run Pause Continue Stop Step
        QTest::newRow("start-up") << ""
                                  << "10000";
        QTest::newRow("after Run") << "run"
                                   << "01010";
        QTest::newRow("after Pause") << "run pause"
                                     << "00111";
        QTest::newRow("after a step") << "run pause step tick"
                                      << "00111";
        QTest::newRow("at a breakpoint") << "break run tick"
                                         << "00111";
        QTest::newRow("after Continue") << "run pause continue"
                                        << "01010";
        QTest::newRow("after Stop") << "run stop"
                                    << "00000";
        QTest::newRow("after the run finished") << "run stop tick"
                                                << "10000";
        QTest::newRow("Stop while paused") << "run pause stop"
                                           << "00000";
        QTest::newRow("the paused run finished") << "break run tick stop tick"
                                                 << "10000";
        QTest::newRow("Stop with no run") << "stop"
                                          << "10000";
    }
    void buttonTable() {
        QFETCH(QString, moment);
        QFETCH(QString, enabled);
        Rig r;
        for (const QString &a : moment.split(u' ', Qt::SkipEmptyParts)) {
            if (a == u"run") r.sim.run(stdTexts(Blink));
            if (a == u"pause") r.sim.pause();
            if (a == u"continue") r.sim.resume();
            if (a == u"stop") r.sim.stop();
            if (a == u"step") r.sim.step();
            if (a == u"tick") runTicks(r.sim, 1);
            if (a == u"break") r.sim.toggleBreakpoint(3);
        }
        const RunButtons &b = r.sim.buttons();
        QString got;
        for (bool on : {b.run, b.pause, b.cont, b.stop, b.step}) got += on ? u'1' : u'0';
        QCOMPARE(got, enabled);
    }

    // Paused before line 10, each step moves the next line on; a wait keeps
    // its own line until it has counted down.
    void stepsFollowTheProgram() {
        Rig r;
        r.sim.toggleBreakpoint(3);
        r.sim.run(stdTexts(Blink));
        QCOMPARE(r.next(), 10);
        runTicks(r.sim, 1);
        QCOMPARE(r.sim.pauseReason(), PauseReason::Breakpoint);
        QCOMPARE(qtTexts(r.sim.messages().lines()).last(), QStringLiteral("第 3 行：断点"));
        QList<int> seen{r.next()};
        for (int i = 0; i < 8; ++i) {
            r.sim.step();
            runTicks(r.sim, 3); // the paused ticks after the step do nothing
            seen << r.next();
        }
        QCOMPARE(seen, (QList<int>{10, 20, 30, 30, 30, 30, 40, 50, 50}));
        QCOMPARE(r.sim.pauseReason(), PauseReason::Step);
        QVERIFY(r.sim.runState().running);
    }

    void breakpointPausesEveryTimeTheLineComesRound() {
        Rig r;
        r.sim.toggleBreakpoint(4); // 20 REM "PORTB 1"
        r.sim.run(stdTexts(Blink));
        runTicks(r.sim, 2);
        QVERIFY(r.sim.runState().paused);
        const qint64 before = r.sim.tickCount();
        runTicks(r.sim, 5);
        QCOMPARE(r.next(), 20); // nothing runs while paused
        r.sim.resume();
        // 20, 30 and its 3 waiting steps, 40, 50 and 3, 60: then 20 again.
        runTicks(r.sim, 11);
        QVERIFY(!r.sim.runState().paused);
        runTicks(r.sim, 1);
        QVERIFY(r.sim.runState().paused);
        QCOMPARE(r.sim.tickCount() - before, qint64(17));
        QCOMPARE(qtTexts(r.sim.messages().lines()).count(QStringLiteral("第 4 行：断点")), 2);
    }

    // A breakpoint inside a loop pauses again right after Continue; Stop
    // while paused ends the run at the next tick, before any statement runs.
    void stopEndsARunPausedInALoop() {
        Rig r;
        r.sim.toggleBreakpoint(4); // 20 REM "PORTB 1"
        r.sim.run(stdTexts(Blink));
        runTicks(r.sim, 20);
        QCOMPARE(r.sim.pauseReason(), PauseReason::Breakpoint);
        r.sim.step();
        r.sim.stop();
        const InterpreterRegisters before = r.sim.regs();
        runTicks(r.sim, 1);
        QVERIFY(!r.sim.runState().running);
        QCOMPARE(r.sim.regs().currentLine, before.currentLine); // the step was not taken
        QCOMPARE(qtTexts(r.sim.messages().lines()).last(), QStringLiteral("结束"));
        QVERIFY(r.sim.buttons().run);
    }

    void breakpointsBelongToEditorLines() {
        Rig r;
        r.sim.toggleBreakpoint(2); // a comment: never reached
        r.sim.toggleBreakpoint(6);
        r.sim.toggleBreakpoint(6); // off again
        r.sim.toggleBreakpoint(7);
        QCOMPARE(r.sim.breakpoints(), (std::set<int>{2, 7}));
        r.sim.run(stdTexts(Blink));
        runTicks(r.sim, 20);
        QCOMPARE(r.next(), 50);
        // A new Run keeps them.
        r.sim.resume();
        r.sim.stop();
        runTicks(r.sim, 1);
        r.sim.run(stdTexts(Blink));
        QCOMPARE(r.sim.breakpoints(), (std::set<int>{2, 7}));
    }

    void stepWhileRunningDoesNothing() {
        Rig r;
        r.sim.run(stdTexts(Blink));
        r.sim.step();
        runTicks(r.sim, 3);
        QVERIFY(!r.sim.runState().paused);
        QCOMPARE(r.sim.pauseReason(), PauseReason::None);
    }

    void variablesPanelMarksWhatTheLastStepChanged() {
        Rig r;
        r.sim.run({"0 REM \"VAREDUD\"", "10 REM \"FOR I = 1 TO 3\"", "20 REM \"GOSUB 100\"",
                   "30 REM \"NEXT I\"", "40 REM \"END\"", "100 REM \"B = I * 2\"",
                   "110 REM \"WAIT 4\"", "120 REM \"RETURN\""});
        runTicks(r.sim, 4); // FOR, GOSUB, B = 2, WAIT 4
        const auto rows = registerRows(r.sim.regs(), r.sim.registersBeforeStep());
        auto find = [&](const std::string &name) {
            for (const RegisterRow &row : rows)
                if (row.name == name) return row;
            return RegisterRow{};
        };
        QCOMPARE(find("B").value, std::string("2"));
        QVERIFY(!find("B").changed); // changed by the step before
        QCOMPARE(find("I").value, std::string("1"));
        QCOMPARE(find("FOR I 终值").value, std::string("3（行号 10）"));
        QCOMPARE(find("GOSUB 层数").value, std::string("1"));
        QCOMPARE(find("GOSUB 返回行").value, std::string("20"));
        QCOMPARE(find("等待").value, std::string("WAIT，剩 4 拍"));
        QVERIFY(find("等待").changed);
        runTicks(r.sim, 1);
        const auto after = registerRows(r.sim.regs(), r.sim.registersBeforeStep());
        for (const RegisterRow &row : after)
            QCOMPARE(row.changed, row.name == "等待"); // only the counter moved
    }

    // One numbering in the pane: the checker's finding, the breakpoint and the
    // run error on the same statement all name its editor row (the gutter's
    // number), never the number written at the line's start.
    void paneLinesNameTheEditorRow() {
        Rig r;
        const QStringList program{"0 REM \"VAREDUD\"", "说明", "10 REM \"A = 0\"",
                                  "20 REM \"B = 5 / A\"", "30 REM \"PORTB = 1\""};
        r.sim.toggleBreakpoint(4);
        r.sim.run(stdTexts(program));
        runTicks(r.sim, 3);
        QVERIFY(r.sim.runState().paused);
        r.sim.resume();
        runTicks(r.sim, 2);
        QVERIFY(!r.sim.runState().running);
        const QStringList pane = qtTexts(r.sim.messages().lines());
        QVERIFY2(pane.first().startsWith(QStringLiteral("第 5 行：")), qPrintable(pane.first()));
        QCOMPARE(pane.mid(pane.indexOf(QStringLiteral("开始")) + 1),
                 (QStringList{"第 4 行：断点", "第 4 行：除数为零", "结束"}));
    }

    // The panel lists the letters a program names; a letter inside a longer
    // word, in quoted text or on a line that is no statement is no variable.
    void variablesThePanelLists_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QString>("listed");
        QTest::newRow("sorted, once each")
            << QStringList{"10 REM \"Z = A + 1\"", "20 REM \"A = Z\""} << "AZ";
        QTest::newRow("keywords and port names")
            << QStringList{"10 REM \"FOR I = 1 TO 10\"", "20 REM \"X = ADC0\"",
                           "30 REM \"PORTB X\""}
            << "IX";
        QTest::newRow("not a statement") << QStringList{"说明 A 和 B", "A = 1"} << "";
        QTest::newRow("full-width letters fold") << QStringList{"10 REM \"Ｑ ＝ Ｑ ＋ 1\""} << "Q";
        QTest::newRow("lower case") << QStringList{"10 REM \"n = n + 1\""} << "N";
    }
    void variablesThePanelLists() {
        QFETCH(QStringList, program);
        QFETCH(QString, listed);
        QCOMPARE(qtText(variablesIn(stdTexts(program))), listed);
        // A letter the program never names shows only once it is not 0; the
        // rows about the run always show.
        QVERIFY(!rowListed({"B", "0", false}, "A"));
        QVERIFY(rowListed({"B", "3", false}, "A"));
        QVERIFY(rowListed({"A", "0", false}, "A"));
        QVERIFY(rowListed({"等待", "无", false}, ""));
    }

    void tickRateDefaultsToCalibrated() {
        Rig r;
        QCOMPARE(r.sim.tickRate(), 0);
        r.sim.setTickRate(10);
        QCOMPARE(r.sim.tickRate(), 10);
        QCOMPARE(tickRateName(0), std::string("标准速度"));
        QCOMPARE(tickRateName(1000), std::string("每秒 1000 拍"));
    }
};

QTEST_APPLESS_MAIN(TestDebugger)
#include "tst_debugger.moc"
