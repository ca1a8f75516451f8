/*
 * Tests the simulated circuit parts by building small circuits in a Rig. A test adds parts by
 * their Chinese names, wires them with join (part to part) or connect (board pin to part), sets
 * levels with set or pwm, and then calls tick. Results are read from the part, its pins or the net
 * afterwards. A part sees what others showed one tick earlier, so a chain needs several ticks to
 * settle. Where repaints are counted, forgetRepaints comes after the wiring so that setup does not
 * add to the count.
 */
#include "behaviour_rig.h"
#include "qt_core_types.h"

#include <QTest>

namespace {
// A source for an input: 'V' VCC, 'G' GND, 'o' open (nothing wired).
void hook(Rig &r, Part *vcc, Part *gnd, char src, Part *p, int pin) {
    if (src == 'V')
        r.join(vcc, 0, p, pin);
    else if (src == 'G')
        r.join(gnd, 0, p, pin);
}

// Q comes first, so "10" means set and "01" reset.
QString outputsOf(const FlipFlop *ff) {
    return QStringLiteral("%1%2").arg(ff->q).arg(ff->qBar);
}
} // namespace

class TestBehaviours : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An open input counts as high: NOT gives 0, AND with VCC gives 1, and NOR with GND gives 0.
    // The LEDs further down differ, as an open pin lights none of them.
    void gates_data() {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<int>("out");
        QTest::newRow("NOT open") << "非门1"
                                  << "o" << 0;
        QTest::newRow("NOT VCC") << "非门1"
                                 << "V" << 0;
        QTest::newRow("NOT GND") << "非门1"
                                 << "G" << 1;
        QTest::newRow("AND VCC open") << "与门1"
                                      << "Vo" << 1;
        QTest::newRow("AND VCC GND") << "与门1"
                                     << "VG" << 0;
        QTest::newRow("OR GND GND") << "或门1"
                                    << "GG" << 0;
        QTest::newRow("OR GND open") << "或门1"
                                     << "Go" << 1;
        QTest::newRow("NAND VCC VCC") << "与非门1"
                                      << "VV" << 0;
        QTest::newRow("NAND GND open") << "与非门1"
                                       << "Go" << 1;
        QTest::newRow("NOR GND GND") << "或非门1"
                                     << "GG" << 1;
        QTest::newRow("NOR open GND") << "或非门1"
                                      << "oG" << 0;
    }
    void gates() {
        QFETCH(QString, gate);
        QFETCH(QString, inputs);
        QFETCH(int, out);
        Rig r;
        Part *g = r.add(gate.toUtf8().constData());
        Part *vcc = r.add("电源正VCC"), *gnd = r.add("电源负GND");
        for (int i = 0; i < inputs.size(); ++i) hook(r, vcc, gnd, inputs[i].toLatin1(), g, i);
        // Inputs take the pins from 0 up and the output is the last pin, so the same code serves
        // one-input and two-input gates.
        const int outPin = g->pinCount() - 1;
        r.tick();
        QCOMPARE(r.c.readNetLevel(g->pins[outPin]), out);
        QCOMPARE(g->pin(outPin)->kind, quint8(DIGITAL_OUT));
    }

    void inverterChainSettlesOnePartPerTick() {
        // GND -> NOT1 -> NOT2 -> NAND1 (inputs tied): each stage sees what the
        // previous one showed a tick earlier, so the end settles after three.
        Rig r;
        Part *gnd = r.add("电源负GND");
        Part *n1 = r.add("非门1"), *n2 = r.add("非门2"), *n3 = r.add("与非门1");
        r.join(gnd, 0, n1, 0);
        r.join(n1, 1, n2, 0);
        r.join(n2, 1, n3, 0);
        r.join(n2, 1, n3, 1);
        // Collects three levels per tick, in chain order. In tick 1 NOT2 and NAND1 still read the
        // outputs before them as low, which gives 111. In tick 2 NOT2 sees the 1 of NOT1 and
        // falls, while NAND1 sees NOT2's old 1: 100. In tick 3 NAND1 sees that 0 and rises: 101,
        // which then stays.
        QString seen;
        for (int t = 0; t < 5; ++t) {
            r.tick();
            for (const CanvasObject *out : {n1->pins[1], n2->pins[1], n3->pins[2]})
                seen += QLatin1Char(levelChar(r.c, out));
            seen += QLatin1Char(' ');
        }
        QCOMPARE(seen, QStringLiteral("111 100 101 101 101 "));
    }

    // A new part starts as 01 and behaves as if its clock had been high before. A first tick with
    // the clock high is therefore no rising edge for D, while a first tick with it low is a
    // falling edge for JK.
    void flipFlops_data() {
        // Each step: the input levels in pin order ('-' undriven), then Q and
        // Q-bar after that tick.
        QTest::addColumn<QString>("ff");
        QTest::addColumn<QStringList>("steps");
        // D: S D CP R
        QTest::newRow("D rising edge, then holding high")
            << "D" << QStringList{"-10- 01", "-11- 10", "-11- 10", "-01- 10"};
        QTest::newRow("D clears on a rising edge with D low")
            << "D" << QStringList{"1101 01", "1111 10", "1001 10", "1011 01"};
        // S and R low together force both outputs to 1. Releasing them changes nothing, and the
        // pair becomes opposite again at the next rising edge, which loads D = 1.
        QTest::newRow("D S and R low, released keeps (1,1) until an edge")
            << "D" << QStringList{"0000 11", "1001 11", "1101 11", "1111 10"};
        QTest::newRow("D S low sets, R low resets") << "D" << QStringList{"0001 10", "1000 01"};
        QTest::newRow("D new with clock high does not trigger")
            << "D" << QStringList{"-11- 01", "-11- 01"};
        // JK: S J CP K R
        QTest::newRow("JK new with clock low toggles at once") << "JK" << QStringList{"--0-- 10"};
        QTest::newRow("JK toggles on falling edges only")
            << "JK"
            << QStringList{"-111- 01", "-101- 10", "-111- 10", "-101- 01", "-111- 01", "-101- 10"};
        // Toggling inverts Q and Q-bar separately instead of deriving one from the other: after S
        // and R have forced (1,1), the falling edge in the last step gives (0,0).
        QTest::newRow("JK (1,1) toggles to (0,0)")
            << "JK" << QStringList{"01110 11", "11111 11", "11011 00"};
        QTest::newRow("JK J sets, K resets, neither holds")
            << "JK"
            << QStringList{"11101 01", "11001 10", "10111 10", "10011 01", "10101 01", "10001 01"};
    }
    void flipFlops() {
        QFETCH(QString, ff);
        QFETCH(QStringList, steps);
        Rig r;
        // The cast is unchecked, so the name must create a flip-flop. D has four inputs and JK
        // five, and Q and Q-bar are the two pins after them, which is why inputs also serves as
        // the index of Q.
        auto *f = static_cast<FlipFlop *>(r.add(ff == "D" ? "D触发器1" : "JK触发器1"));
        const int inputs = ff == "D" ? 4 : 5;
        for (int i = 0; i < inputs; ++i) r.connect(PB[i], f, i);
        for (const QString &step : steps) {
            const QStringList parts = step.split(' ');
            for (int i = 0; i < inputs; ++i) r.set(PB[i], parts[0][i].toLatin1());
            r.tick();
            QCOMPARE(outputsOf(f), parts[1]);
            // The outputs drive what the part holds.
            QCOMPARE(QStringLiteral("%1%2")
                         .arg(r.c.readNetLevel(f->pins[inputs]))
                         .arg(r.c.readNetLevel(f->pins[inputs + 1])),
                     parts[1]);
        }
    }

    void dac_data() {
        QTest::addColumn<QString>("bits"); // D7..D0: '1', '0', '-' undriven
        QTest::addColumn<double>("value");
        QTest::newRow("all open") << "--------" << 1.0;
        QTest::newRow("all low") << "00000000" << 0.0;
        QTest::newRow("0x5A") << "01011010" << 90.0 / 255.0;
        QTest::newRow("open counts as 1") << "0000000-" << 1.0 / 255.0;
    }
    void dac() {
        QFETCH(QString, bits);
        QFETCH(double, value);
        Rig r;
        Part *dac = r.add("DAC数模转换器");
        for (int i = 0; i < 8; ++i) r.connect(PD[i], dac, i);
        // Pin i is bit i, while the text has D7 first, hence 7 - i. "01011010" sets 0x5A = 90 and
        // gives 90 / 255.
        for (int i = 0; i < 8; ++i) r.set(PD[i], bits[7 - i].toLatin1());
        r.tick();
        QCOMPARE(dac->pin(8)->kind, quint8(ANALOG_OUT));
        QCOMPARE(dac->pin(8)->value, value);
    }

    // LED0 lights when its pin is driven low and LED3 when it is driven high. An open pin lights
    // neither, so "not high" is not enough for LED0.
    void ledsLightOnlyWhenDrivenTheirWay_data() {
        QTest::addColumn<QString>("led");
        QTest::addColumn<char>("source");
        QTest::addColumn<bool>("lit");
        QTest::newRow("A low") << "发光二极管LED0" << 'G' << true;
        QTest::newRow("A high") << "发光二极管LED0" << 'V' << false;
        QTest::newRow("A open") << "发光二极管LED0" << 'o' << false;
        QTest::newRow("B high") << "发光二极管LED3" << 'V' << true;
        QTest::newRow("B low") << "发光二极管LED3" << 'G' << false;
        QTest::newRow("B open") << "发光二极管LED3" << 'o' << false;
    }
    void ledsLightOnlyWhenDrivenTheirWay() {
        QFETCH(QString, led);
        QFETCH(char, source);
        QFETCH(bool, lit);
        Rig r;
        Part *p = r.add(led.toUtf8().constData());
        hook(r, r.add("电源正VCC"), r.add("电源负GND"), source, p, 0);
        r.forgetRepaints();
        r.tick(3);
        // The two kinds are separate classes with a lit field each, so the kind decides the cast.
        const quint8 state = p->kind == PartClass::CathodeLed ? static_cast<CathodeLed *>(p)->lit
                                                              : static_cast<AnodeLed *>(p)->lit;
        QCOMPARE(bool(state), lit);
        // One repaint for the change, none for the ticks that changed nothing.
        QCOMPARE(r.repaints(p), lit ? 1 : 0);
    }

    // Pins 0 to 7 are the segment lines shared by both digits, and pins 8 and 9 select a digit
    // when driven low. A selected digit takes over the lines, and one not selected keeps its
    // pattern.
    void segmentDigitsLatch() {
        Rig r;
        auto *d = static_cast<TwoDigitDisplay *>(r.add("2位数码管"));
        for (int s = 0; s < 8; ++s) r.connect(PD[s], d, s);
        r.connect(PB[0], d, 8);
        r.connect(PB[1], d, 9);
        auto segments = [&](quint8 v) {
            for (int s = 0; s < 8; ++s) r.set(PD[s], (v >> s) & 1 ? '1' : '0');
        };
        auto digit = [&](int i) {
            return QByteArray(reinterpret_cast<const char *>(&d->segments[i * 8]), 8);
        };
        r.forgetRepaints();
        segments(0x06); // "1": B and C
        r.set(PB[0], '0');
        r.set(PB[1], '1');
        r.tick();
        QCOMPARE(digit(0), QByteArray("\0\1\1\0\0\0\0\0", 8));
        QCOMPARE(r.repaints(d), 1);
        // Digit 1's line undriven and digit 0 deselected: both keep their patterns.
        r.set(PB[0], '1');
        r.set(PB[1], '-');
        segments(0x7F);
        // No digit is selected now, so the new segment levels must reach neither digit and cause
        // no repaint.
        r.tick(3);
        QCOMPARE(digit(0), QByteArray("\0\1\1\0\0\0\0\0", 8));
        QCOMPARE(digit(1), QByteArray(8, '\0'));
        QCOMPARE(r.repaints(d), 1);
        // Multiplexing: digit 1 gets its own pattern, digit 0 still shows "1".
        r.set(PB[1], '0');
        r.set(PD[7], '-'); // an undriven segment line is off
        r.tick();
        QCOMPARE(digit(1), QByteArray("\1\1\1\1\1\1\1\0", 8));
        QCOMPARE(digit(0), QByteArray("\0\1\1\0\0\0\0\0", 8));
        QCOMPARE(r.repaints(d), 2);
    }

    void ledBarLightsOnDrivenLow() {
        Rig r;
        // Low, high and undriven levels are mixed. The pins driven low are 0, 3 and 7, and just
        // those light up.
        auto *bar = static_cast<LedBar *>(r.add("8位发光二极管"));
        const char levels[] = "01-01-10";
        for (int i = 0; i < 8; ++i) {
            r.connect(PD[i], bar, i);
            r.set(PD[i], levels[i]);
        }
        r.tick();
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bar->leds.data()), 8),
                 QByteArray("\1\0\0\1\0\0\0\1", 8));
    }

    // The motor turns when one terminal is low and the other is high or carries PWM. Full speed
    // gives 200 * 0.010 s = 2.0 after ten ticks, and duty 0.5 half of that. An open terminal does
    // not count as low. In the rows where it stands still, forward keeps its starting value of 1.
    void motor_data() {
        // Terminal sources: 'V', 'G', 'o' open, 'p' motor PWM at duty 0.5.
        QTest::addColumn<QString>("terminals");
        QTest::addColumn<double>("angle"); // after 10 ticks of 1 ms at rate 200
        QTest::addColumn<int>("forward");
        QTest::newRow("A low, B PWM half: forward at half rate") << "Gp" << 1.0 << 1;
        QTest::newRow("A high, B PWM: still") << "Vp" << 0.0 << 1;
        QTest::newRow("A PWM, B low: backward") << "pG" << -1.0 << 0;
        QTest::newRow("A high, B low: backward full") << "VG" << -2.0 << 0;
        QTest::newRow("A low, B high: forward full") << "GV" << 2.0 << 1;
        QTest::newRow("both high: still") << "VV" << 0.0 << 1;
        QTest::newRow("A open, B PWM: still") << "op" << 0.0 << 1;
        QTest::newRow("PWM on both: still") << "pp" << 0.0 << 1;
    }
    void motor() {
        QFETCH(QString, terminals);
        QFETCH(double, angle);
        QFETCH(int, forward);
        Rig r;
        auto *m = static_cast<Motor *>(r.add("电机MOTOR1"));
        Part *vcc = r.add("电源正VCC"), *gnd = r.add("电源负GND");
        // Terminal A is pin 0 and uses PD5 for PWM, terminal B is pin 1 and uses PD6.
        for (int t = 0; t < 2; ++t) {
            const char src = terminals[t].toLatin1();
            if (src == 'p') {
                r.connect(PD[5 + t], m, t);
                r.pwm(PD[5 + t], MOTOR_PWM_OUT, 0.5);
            } else {
                hook(r, vcc, gnd, src, m, t);
            }
        }
        r.forgetRepaints();
        r.tick(10);
        // The angle is built up over ten ticks, so a small rounding error is allowed.
        QVERIFY2(qAbs(m->angle - angle) < 1e-4, qPrintable(QString::number(m->angle)));
        QCOMPARE(int(m->forward), forward);
        // Repainted on every tick it turned, never otherwise.
        QCOMPARE(r.repaints(m), angle != 0.0 ? 10 : 0);
    }

    // The duty maps to an angle of 180 * duty - 90: 0.5 is 0 degrees, 1.0 is 90 and 0.0 is -90. A
    // change is taken up when the whole degree differs, so two of the first four settings cause a
    // repaint.
    void servo() {
        Rig r;
        auto *s = static_cast<Servo *>(r.add("舵机"));
        r.connect(PB[0], s, 0);
        r.forgetRepaints();
        r.pwm(PB[0], SERVO_PWM_OUT, 0.5);
        r.tick();
        QCOMPARE(s->angle, 0.0f);
        QCOMPARE(r.repaints(s), 0); // same whole degree: nothing to show
        r.pwm(PB[0], SERVO_PWM_OUT, 1.0);
        r.tick();
        QCOMPARE(s->angle, 90.0f);
        QCOMPARE(s->position, 1.0f);
        r.pwm(PB[0], SERVO_PWM_OUT, 0.0);
        r.tick();
        QCOMPARE(s->angle, -90.0f);
        // Under half a degree away (-89.64 rounds to -90): ignored.
        r.pwm(PB[0], SERVO_PWM_OUT, 0.002);
        r.tick();
        QCOMPARE(s->position, 0.0f);
        QCOMPARE(r.repaints(s), 2);
        // A second servo PWM pin on the net freezes the horn.
        r.connect(PB[1], s, 0);
        r.pwm(PB[1], SERVO_PWM_OUT, 0.5);
        // Alone on the net this duty would turn the horn to 90, so the unchanged -90 shows that
        // the conflict is what holds it.
        r.pwm(PB[0], SERVO_PWM_OUT, 1.0);
        r.tick();
        QCOMPARE(s->angle, -90.0f);
    }

    // The reading is the net's value times 5 V with five decimals: 0.66 gives 3.30000, and the DAC
    // at 0x80 gives 128 / 255 * 5 = 2.50980. Unconnected and conflicting nets read as zero.
    void voltmeter_data() {
        QTest::addColumn<QString>("wiring");
        QTest::addColumn<QString>("text");
        QTest::newRow("wiper at 0.66") << "wiper"
                                       << "3.30000";
        QTest::newRow("unconnected") << "open"
                                     << "0.00000";
        QTest::newRow("VCC") << "vcc"
                             << "5.00000";
        QTest::newRow("GND") << "gnd"
                             << "0.00000";
        QTest::newRow("servo PWM alone shows duty") << "pwm"
                                                    << "2.50000";
        QTest::newRow("PWM against VCC is a conflict") << "pwm+vcc"
                                                       << "0.00000";
        QTest::newRow("DAC at 0x80") << "dac"
                                     << "2.50980";
    }
    void voltmeter() {
        QFETCH(QString, wiring);
        QFETCH(QString, text);
        Rig r;
        auto *v = static_cast<Voltmeter *>(r.add("电压表"));
        if (wiring == "wiper") {
            auto *pot = static_cast<Potentiometer *>(r.add("可调电阻R"));
            r.c.setKnobValue(pot, 0.66);
            r.join(pot, 0, v, 0);
        } else if (wiring.contains("vcc")) {
            // Matches "pwm+vcc" as well as "vcc". The PWM pin is then added after this chain,
            // which puts both sources on one net.
            r.join(r.add("电源正VCC"), 0, v, 0);
        } else if (wiring == "gnd") {
            r.join(r.add("电源负GND"), 0, v, 0);
        } else if (wiring == "dac") {
            Part *dac = r.add("DAC数模转换器");
            for (int i = 0; i < 8; ++i) {
                r.connect(PD[i], dac, i);
                r.set(PD[i], i == 7 ? '1' : '0');
            }
            r.join(dac, 8, v, 0);
        }
        if (wiring.startsWith("pwm")) {
            r.connect(PB[0], v, 0);
            r.pwm(PB[0], SERVO_PWM_OUT, 0.5);
        }
        r.forgetRepaints();
        // The DAC's output reaches the meter a tick late, so one tick would be too few. The text
        // starts at 0.00000, so zero readings cause no repaint and others exactly one.
        r.tick(3);
        QCOMPARE(qtText(v->reading), text);
        QCOMPARE(r.repaints(v), text == "0.00000" ? 0 : 1);
    }

    // Scope input n feeds trace n. Inputs 2 and 5 to 7 stay unwired, yet every trace gets a point
    // per tick, a gap where there is no valid level, so the traces stay equally long.
    void scopeRecordsOnlyWhileCapturing() {
        Rig r;
        Part *scope = r.add("示波器");
        r.join(r.add("电源正VCC"), 0, scope, 0); // A: 1
        r.join(r.add("电源负GND"), 0, scope, 1); // B: 0
        r.connect(PB[0], scope, 3);              // D: servo PWM alone
        r.pwm(PB[0], SERVO_PWM_OUT, 0.25);
        r.connect(PB[1], scope, 4); // E: PWM against a driver
        r.join(r.add("可调电阻R"), 0, scope, 4);
        r.pwm(PB[1], MOTOR_PWM_OUT, 0.5);
        InstrumentTraces &t = r.sim.scopeTraces();
        r.tick(5);
        for (int i = 0; i < 8; ++i) QCOMPARE(t.pointCount(i), 0);

        t.startCapture();
        r.tick();
        for (int i = 0; i < 8; ++i) QCOMPARE(t.pointCount(i), 1);
        QCOMPARE(t.at(0, 0), 1.0f);
        QCOMPARE(t.at(1, 0), 0.0f);
        QVERIFY(InstrumentTraces::isGap(t.at(2, 0))); // undriven
        QCOMPARE(t.at(3, 0), 0.25f);
        QVERIFY(InstrumentTraces::isGap(t.at(4, 0)));   // conflict
        QCOMPARE(r.sim.audioTraces().pointCount(0), 0); // captures on its own

        // The time axis flips a page when trace 0 reaches 100 points.
        r.tick(98);
        // One point from the first tick plus 98 make 99, so the page still starts at 0. The next
        // tick makes it 100 and moves the axis to 100..200.
        QCOMPARE(t.axisMinimum(), qint64(0));
        r.tick();
        QCOMPARE(t.pointCount(7), 100);
        QCOMPARE(t.axisMinimum(), qint64(100));
        QCOMPARE(t.axisMaximum(), qint64(200));
    }

    // Sets 0, 64 and 255 on successive ticks and adds one more tick for the last value to arrive.
    // Point 2 is taken on the tick that sets 255 and still shows 64 / 255, and point 3 shows 1.0.
    // The scope's traces stay empty, as the two instruments capture separately.
    void audioAnalyserFollowsADac() {
        Rig r;
        Part *audio = r.add("音频分析");
        Part *dac = r.add("DAC数模转换器");
        r.join(dac, 8, audio, 0);
        for (int i = 0; i < 8; ++i) r.connect(PD[i], dac, i);
        InstrumentTraces &t = r.sim.audioTraces();
        t.startCapture();
        for (int v : {0, 64, 255}) {
            for (int i = 0; i < 8; ++i) r.set(PD[i], (v >> i) & 1 ? '1' : '0');
            r.tick();
        }
        r.tick();
        // The DAC output is one tick behind its inputs; the trace another.
        QCOMPARE(t.pointCount(0), 4);
        QCOMPARE(t.at(0, 2), float(64 / 255.0));
        QCOMPARE(t.at(0, 3), 1.0f);
        QCOMPARE(r.sim.scopeTraces().pointCount(0), 0);
    }
};

QTEST_APPLESS_MAIN(TestBehaviours)
#include "tst_behaviours.moc"
