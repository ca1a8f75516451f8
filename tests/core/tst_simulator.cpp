// Run control, the tick and calibration.
#include "circuit_fixture.h"
#include "qt_core_types.h"

#include <QTest>

namespace {
// Just the header and END, so the program starts and then ends by itself within a few ticks;
// nothing in it drives a pin.
const QStringList blink = {"0 REM \"VAREDUD\"", "10 REM \"END\""};

// The flags stand for run, pause, continue and stop, in that order; the fifth value repeats the
// third.
RunButtons buttons(bool r, bool p, bool c, bool s) {
    return RunButtons{r, p, c, s, c}; // Step goes with Continue
}
} // namespace

// Each test builds its own Simulator on a ManualClock, so no state passes from one to the next and
// time moves by the test's own hand.
class TestSimulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A start needs a microcontroller and, as the first readable program row, the header. The
    // header's line number does not matter.
    void runNeedsMcuAndHeader_data() {
        QTest::addColumn<bool>("mcu");
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<bool>("starts");
        QTest::newRow("header on line 0") << true << blink << true;
        QTest::newRow("header on line 10") << true << QStringList{"10 REM \"VAREDUD\""} << true;
        QTest::newRow("no mcu") << false << blink << false;
        QTest::newRow("empty program") << true << QStringList{} << false;
        // The header is present but comes second, and the first valid row decides.
        QTest::newRow("statement above the header")
            << true << QStringList{"5 REM \"A=1\"", "10 REM \"VAREDUD\""} << false;
        QTest::newRow("lower-case header") << true << QStringList{"0 REM \"varedud\""} << false;
        // Blanks inside the header do not count, though its letter case does, as the row above
        // shows.
        QTest::newRow("header with blanks") << true << QStringList{"0 REM \"VARE DUD\""} << true;
        QTest::newRow("error rows are skipped")
            << true << QStringList{"hello", "0 REM \"VAREDUD\""} << true;
    }
    void runNeedsMcuAndHeader() {
        QFETCH(bool, mcu);
        QFETCH(QStringList, program);
        QFETCH(bool, starts);
        ManualClock clock;
        Simulator sim(&clock);
        if (mcu) place(sim.circuit(), "单片机MCU");
        // A value left over from an earlier run: a start must clear it to 0, which is checked
        // further down.
        sim.regs().vars[0] = 5;
        sim.run(stdTexts(program));
        QCOMPARE(sim.runState().running, starts);
        // A run that does not start says why; one that starts may be preceded by
        // the checker's findings, but ends its pane with "开始".
        QCOMPARE(qtTexts(sim.messages().lines()).isEmpty(), false);
        // last() needs a non-empty list, so the check for an empty pane has to come first.
        QCOMPARE(qtTexts(sim.messages().lines()).last() == u"开始", starts);
        QCOMPARE(sim.buttons(),
                 starts ? buttons(false, true, false, true) : buttons(true, false, false, false));
        if (starts) {
            QCOMPARE(sim.regs().currentLine, qint16(1));
            QCOMPARE(sim.regs().vars[0], qint16(0));
        }
    }

    void buttonStates() {
        ManualClock clock;
        Simulator sim(&clock);
        place(sim.circuit(), "单片机MCU");
        int changes = 0;
        // Subscribed before run(), so the count covers run, pause, resume and stop, one change for
        // each, and is read before finishRun() adds its own.
        const Subscription s = sim.buttonsChanged.add([&] { ++changes; });
        sim.run(stdTexts(blink));
        sim.pause();
        QCOMPARE(sim.buttons(), buttons(false, false, true, true));
        QVERIFY(sim.runState().paused);
        sim.resume();
        QCOMPARE(sim.buttons(), buttons(false, true, false, true));
        sim.stop();
        // Stopping is a request: all buttons stay off until finishRun() completes it and gives Run
        // back.
        QCOMPARE(sim.buttons(), buttons(false, false, false, false));
        QVERIFY(sim.runState().stopRequested);
        QCOMPARE(changes, 4);
        sim.finishRun();
        QCOMPARE(sim.buttons(), buttons(true, false, false, false));
        // Pausing, resuming and requesting a stop leave no line in the pane.
        QCOMPARE(qtTexts(sim.messages().lines()), (QStringList{"开始", "结束"}));
    }

    // What may let a window stop its frame clock, and what must not.
    void restOnlyWhenNothingCanChange_data() {
        // The text is a list of words that select the parts to build, so "run end" combines two
        // and an empty text builds nothing.
        QTest::addColumn<QString>("circuit");
        QTest::addColumn<bool>("atRest");
        QTest::newRow("empty canvas") << "" << true;
        QTest::newRow("switch lighting an LED, settled") << "led" << true;
        QTest::newRow("a program running") << "run" << false;
        QTest::newRow("a program that ended") << "run end" << true;
        QTest::newRow("a NOT gate wired to itself") << "oscillator" << false;
        QTest::newRow("a motor turning") << "motor" << false;
        QTest::newRow("the scope capturing") << "scope" << false;
        QTest::newRow("the LCD's cursor blinking") << "lcd" << false;
    }
    void restOnlyWhenNothingCanChange() {
        QFETCH(QString, circuit);
        QFETCH(bool, atRest);
        ManualClock clock;
        Simulator sim(&clock);
        Circuit &c = sim.circuit();
        const QStringList setup = circuit.split(u' ', Qt::SkipEmptyParts);
        // A closed switch feeds the LED from the supply, a state that settles and then stays.
        if (setup.contains("led")) {
            Part *k = place(c, "开关K0");
            wire(c, place(c, "电源正VCC"), 0, k, 0);
            wire(c, k, 1, place(c, "发光二极管LED3"), 0);
            c.setSwitchClosed(static_cast<ToggleSwitch *>(k), true);
        }
        if (setup.contains("run")) {
            place(c, "单片机MCU");
            // Without "end" the GOTO jumps to its own line, so the program is still running after
            // any number of ticks.
            sim.run(stdTexts(setup.contains("end")
                                 ? blink
                                 : QStringList{"0 REM \"VAREDUD\"", "10 REM \"GOTO 10\""}));
        }
        if (setup.contains("oscillator")) {
            Part *g = place(c, "非门1");
            // Output pin 1 feeds input pin 0, so whatever level the gate puts out asks for the
            // opposite one next.
            wire(c, g, 1, g, 0);
        }
        if (setup.contains("motor")) {
            Part *m = place(c, "电机MOTOR1");
            wire(c, place(c, "电源正VCC"), 0, m, 0);
            wire(c, place(c, "电源负GND"), 0, m, 1);
        }
        // Nothing is wired to the scope: capturing alone has to keep the simulator awake.
        if (setup.contains("scope")) {
            place(c, "示波器");
            sim.scopeTraces().startCapture();
        }
        if (setup.contains("lcd")) {
            auto *lcd = placeAs<LcdModule>(c, "LCD1602");
            // The command is clocked in as a pulse: the same byte with the third argument at 1,
            // then at 0.
            lcd->controller.step(0, 0, 1, 0x0F); // display, cursor and blink on
            lcd->controller.step(0, 0, 0, 0x0F);
            // Guards the setup. Had the command not been taken, a wrong atRest() result below
            // would point at the wrong cause.
            QVERIFY(lcd->controller.blinkArmed);
        }
        // Long enough for the short program to end and the LED circuit to settle before the state
        // is judged.
        runTicks(sim, 50);
        QCOMPARE(sim.atRest(), atRest);
        if (!atRest) return;
        // At rest, a further tick changes nothing at all.
        const quint64 repaints = c.canvas().repaintRequestCount();
        runTicks(sim, 5);
        // An unchanged request count shows that a window which stops its frame clock at rest
        // misses no picture.
        QCOMPARE(c.canvas().repaintRequestCount(), repaints);
        QVERIFY(sim.atRest());
    }

    void finishRunStopsMotorPins() {
        ManualClock clock;
        Simulator sim(&clock);
        auto *mcu = place(sim.circuit(), "单片机MCU");
        Circuit &c = sim.circuit();
        for (int p : {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7})
            c.stagePwmOut(mcu->pin(p), MOTOR_PWM_OUT, 1.0);
        // Staged values reach the pins on commit. Clearing them afterwards keeps the second commit
        // from applying the PWM outputs again, so what it leaves on the pins comes from
        // finishRun().
        c.commitPending();
        c.clearPending();
        sim.finishRun();
        c.commitPending();
        for (int p : {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7}) {
            QCOMPARE(mcu->pin(p)->kind, quint8(DIGITAL_OUT));
            QCOMPARE(mcu->pin(p)->level, 0);
        }
    }

    // Ticks count even with no parts placed. During calibration a tick calls the painter instead
    // of stepping the circuit, and the frame rate follows from the clock the painter advances.
    void emptyTickAndCalibration() {
        ManualClock clock;
        Simulator sim(&clock);
        runTicks(sim, 3);
        QCOMPARE(sim.tickCount(), quint64(3));

        auto *mcu = place(sim.circuit(), "单片机MCU");
        sim.startCalibration();
        int painted = 0;
        sim.calibrationPainter = [&] {
            ++painted;
            clock.now += 2000; // 2 ms a frame: 500 frames per second
        };
        // Should a calibration tick commit, this pin would turn into an output; the DIGITAL_IN
        // check below would catch it.
        sim.circuit().stageDigitalOut(mcu->pin(0), 1); // left pending from before
        for (int i = 0; i < 11; ++i) sim.tick(0.002, 0.0);
        QCOMPARE(painted, 11);
        QCOMPARE(sim.tickCount(), quint64(3)); // no part stepped, nothing committed
        QCOMPARE(mcu->pin(0)->kind, quint8(DIGITAL_IN));
        QCOMPARE(sim.calibrationFrameCount(), 11);
        QCOMPARE(qRound(sim.measuredFrameRate()), 500);
        sim.calibrationTimeout();
        QVERIFY(!sim.calibrating());
        QCOMPARE(sim.sleepLength(), 3); // 1500 / 500
        QCOMPARE(sim.motorRate(), 200.0);
    }

    // With no frame there is no rate to divide by. The pair 10 and 200 does not come from the
    // formulas, where a sleep of 10 goes with a motor rate near 60, so the defaults were left
    // alone.
    void noFrameMeasuredKeepsDefaults() {
        ManualClock clock;
        Simulator sim(&clock);
        sim.startCalibration();
        sim.calibrationTimeout();
        QCOMPARE(sim.sleepLength(), 10);
        QCOMPARE(sim.motorRate(), 200.0);
    }

    // Sleep is 1500 / rate, rounded and held to 1..10: 100 gives 15, cut to 10, and 3000 gives
    // 0.5, which ends as 1. The motor rate fits 0.4 * rate held to 60..300: 300 gives 120, while
    // 1000 would give 400 and is cut to 300.
    void calibrationFormulas_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("sleep");
        QTest::addColumn<double>("motor");
        QTest::newRow("100") << 100.0 << 10 << 60.0;
        QTest::newRow("300") << 300.0 << 5 << 120.0;
        QTest::newRow("500") << 500.0 << 3 << 200.0;
        QTest::newRow("1000") << 1000.0 << 2 << 300.0;
        QTest::newRow("3000") << 3000.0 << 1 << 300.0;
        QTest::newRow("150") << 150.0 << 10 << 60.0;
        // 1500 / 600 is 2.5 and rounds to 2. The motor rate comes from the unrounded value: 600 /
        // 2.5 is 240, where 600 / 2 would be 300.
        QTest::newRow("600: 2.5 to even") << 600.0 << 2 << 240.0;
    }
    void calibrationFormulas() {
        QFETCH(double, rate);
        QFETCH(int, sleep);
        QFETCH(double, motor);
        QCOMPARE(Simulator::sleepLengthFor(rate), sleep);
        QCOMPARE(Simulator::motorRateFor(rate), motor);
    }
};

// No application object is created, so no event loop delivers timeouts; the tests call tick() and
// calibrationTimeout() themselves.
QTEST_APPLESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
