// What Run tells the student: the checker's findings in the message pane before
// "开始", the reasons a run does not start, and programs typed with a Chinese
// input method running as meant.
#include "circuit_fixture.h"
#include "core_printers.h"
#include "qt_core_types.h"

#include <QTest>

namespace {
const QStringList Blink{"0 REM \"VAREDUD\"",  "10 REM \"DDRB 1\"",  "20 REM \"PORTB 1\"",
                        "30 REM \"WAIT 50\"", "40 REM \"PORTB 0\"", "50 REM \"WAIT 50\"",
                        "60 REM \"GOTO 20\""};

// The LED on PB0 over n ticks, one character a tick.
QString ledTrace(const QStringList &program, int n) {
    ManualClock clock;
    Simulator sim(&clock);
    place(sim.circuit(), "单片机MCU");
    Part *led = place(sim.circuit(), "发光二极管LED3");
    wireMcu(sim.circuit(), McuPin::PB0, led, 0);
    sim.run(stdTexts(program));
    QString trace;
    for (int t = 0; t < n; ++t) {
        runTicks(sim, 1);
        trace += levelChar(sim.circuit(), led->pins[0]);
    }
    return trace;
}
} // namespace

class TestProgramFeedback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findingsComeBeforeStartErrorsFirst() {
        ManualClock clock;
        Simulator sim(&clock);
        place(sim.circuit(), "单片机MCU");
        sim.run(
            {"0 REM \"VAREDUD\"", "10 REM \"GOTO 15\"", "20 REM \"print a\"", "30 REM \"END\""});
        const QStringList lines = qtTexts(sim.messages().lines());
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(u"第 3 行："), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(u"第 2 行："), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("开始"));
        QCOMPARE(int(sim.findings().size()), 2);
        // A warning never changes the run: GOTO 15 still lands on line 20.
        runTicks(sim, 2);
        QCOMPARE(sim.regs().currentLine, qint16(21));
    }

    void runThatCannotStartSaysWhy_data() {
        QTest::addColumn<bool>("mcu");
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QString>("says");
        QTest::newRow("no microcontroller") << false << Blink << QStringLiteral("没有单片机");
        QTest::newRow("no header")
            << true << QStringList{"10 REM \"END\""} << QStringLiteral("VAREDUD");
        QTest::newRow("empty editor") << true << QStringList{} << QStringLiteral("VAREDUD");
        QTest::newRow("misspelt header")
            << true << QStringList{"0 REM \"VAREDDU\"", "10 REM \"END\""}
            << QStringLiteral("第 1 行");
    }
    void runThatCannotStartSaysWhy() {
        QFETCH(bool, mcu);
        QFETCH(QStringList, program);
        QFETCH(QString, says);
        ManualClock clock;
        Simulator sim(&clock);
        if (mcu) place(sim.circuit(), "单片机MCU");
        sim.messages().appendLine("上一次运行");
        sim.run(stdTexts(program));
        QVERIFY(!sim.runState().running);
        const QStringList lines = qtTexts(sim.messages().lines());
        QVERIFY(!lines.contains(QStringLiteral("开始")));
        QVERIFY(!lines.contains(QStringLiteral("上一次运行")));
        QVERIFY2(lines.join(u'\n').contains(says), qPrintable(lines.join(u'\n')));
        QCOMPARE(sim.buttons(), (RunButtons{true, false, false, false}));
    }

    // A program typed with a Chinese input method blinks exactly like the same
    // program typed in ASCII; before, its lines were dropped or read as 0.
    void fullWidthProgramRunsAsMeant() {
        const QStringList fullWidth{"０ REM “VAREDUD”",    "１０　REM “DDRB １”",
                                    "20 REM \"PORTB １\"", "30 REM “WAIT ５０”",
                                    "40 REM \"PORTB 0\"",  "50 REM \"WAIT 50\"",
                                    "60 REM “GOTO ２０”"};
        const QString expected = ledTrace(Blink, 120);
        QCOMPARE(expected, "0" + QString(52, u'1') + QString(53, u'0') + QString(14, u'1'));
        QCOMPARE(ledTrace(fullWidth, 120), expected);
    }

    void fullWidthCommaDrivesBothMotors() {
        ManualClock clock;
        Simulator sim(&clock);
        place(sim.circuit(), "单片机MCU");
        const QStringList program{"0 REM \"VAREDUD\"", "10 REM \"MOTOR 255，-255\"",
                                  "20 REM \"A ＝ ７\""};
        sim.run(stdTexts(program));
        runTicks(sim, 2);
        Circuit &c = sim.circuit();
        QCOMPARE(c.mcuPin(McuPin::PD5)->kind, MOTOR_PWM_OUT);
        QCOMPARE(c.mcuPin(McuPin::PD5)->value, 1.0);
        QCOMPARE(c.mcuPin(McuPin::PD6)->kind, MOTOR_PWM_OUT);
        QCOMPARE(c.mcuPin(McuPin::PD6)->value, 1.0);
        QCOMPARE(sim.regs().vars[0], qint16(7));
        // The editor text stays as typed; the checker notes each such line once.
        QCOMPARE(program[1], QStringLiteral("10 REM \"MOTOR 255，-255\""));
        QCOMPARE(int(sim.findings().size()), 2);
    }

    void programTableReadsFoldedLines() {
        ProgramTable t;
        t.buildProgramTable({"１０　REM “PRINT ＂＂A＂＂”", "闪烁"});
        QCOMPARE(t.cell(0, 0), std::string("10"));
        QCOMPARE(t.cell(0, 2), std::string("PRINT\"A\""));
        QCOMPARE(t.cell(1, 0), std::string("-1"));
    }
};

QTEST_APPLESS_MAIN(TestProgramFeedback)
#include "tst_program_feedback.moc"
