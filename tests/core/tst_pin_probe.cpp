// What the pin probe tells about a pin: its name, its net's state and the
// outputs that drive it, for each kind of net a student meets.

#include "behaviour_rig.h"
#include "editor/pin_probe.h"
#include "qt_core_types.h"

#include <QTest>

// Puts an LED's first pin on a net described by a short code word and compares the full text the
// probe returns for it. The data rows supply code word and text, and describe() turns the word
// into parts and wires on a fresh Rig.
class TestPinProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void describe_data() {
        QTest::addColumn<QString>("wiring");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << "open"
                              << "LED3 的引脚 A\n悬空（没有输出驱动）\n驱动：无";
        QTest::newRow("driven high") << "vcc"
                                     << "LED3 的引脚 A\n高电平 1\n驱动：VCC";
        QTest::newRow("wired-and low") << "vcc+gnd"
                                       << "LED3 的引脚 A\n低电平 0\n驱动：VCC、GND";
        // The wiper stands at 0.66, and 0.66 × 5 volts is 3.30; at 0.5 or more it also counts as
        // high.
        QTest::newRow("analog") << "wiper"
                                << "LED3 的引脚 A\n3.30 伏（高电平 1）\n驱动：R";
        QTest::newRow("servo PWM") << "pwm"
                                   << "LED3 的引脚 A\n舵机 PWM，占空比 0.250\n驱动：MCU PB0";
        QTest::newRow("PWM against VCC")
            << "pwm+vcc"
            << "LED3 的引脚 A\n冲突（PWM 输出与其它输出接在一起）\n驱动：MCU PB0、VCC";
    }
    void describe() {
        QFETCH(QString, wiring);
        QFETCH(QString, text);
        Rig r;
        Part *led = r.add("发光二极管LED3");
        // Substring tests let codes combine: "pwm+vcc" wires VCC here and the PWM pin further
        // down. The expected text names MCU PB0 first, so the driver list doesn't follow wiring
        // order.
        if (wiring.contains("vcc")) r.join(r.add("电源正VCC"), 0, led, 0);
        if (wiring.contains("gnd")) r.join(r.add("电源负GND"), 0, led, 0);
        if (wiring == "wiper") {
            auto *pot = static_cast<Potentiometer *>(r.add("可调电阻R"));
            r.c.setKnobValue(pot, 0.66);
            r.join(pot, 0, led, 0);
        }
        if (wiring.startsWith("pwm")) {
            r.connect(PB[0], led, 0);
            r.pwm(PB[0], SERVO_PWM_OUT, 0.25);
        }
        QCOMPARE(qtText(describePin(r.c, led->pins[0])), text);
    }

    void notAPin() {
        Rig r;
        Part *led = r.add("发光二极管LED3");
        QVERIFY(describePin(r.c, led->body).empty());
        QVERIFY(describePin(r.c, nullptr).empty());
    }
};

QTEST_GUILESS_MAIN(TestPinProbe)
#include "tst_pin_probe.moc"
