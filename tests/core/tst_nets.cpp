// Nets, readings and the microcontroller's ports on real parts.
#include "circuit_fixture.h"

#include <QTest>

#include <random>

namespace {
// A bare pin owned by a throwaway part, for building nets of arbitrary drivers.
struct Driver {
    PinRecord rec;
    CanvasObject *obj;
};
} // namespace

// Each test builds its own Circuit, places parts by palette name, wires them, and compares what
// the circuit reports with fixed expectations; nothing is shared, so the slots can run in any
// order. The cases start with plain net readings, go on to conversions and staged port writes on
// the microcontroller, then to switches and keys that join nets. The last test makes random
// changes and holds the cached nets against a fresh walk.
class TestNets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readings_data() {
        // Each driver: 'H'/'L' digital out, 'a<v>' analog out value, 'M<v>' motor
        // PWM, 'S<v>' servo PWM, 'i' a listener.
        QTest::addColumn<QStringList>("drivers");
        // -1 means the net has no logic level, which is expected both for a net nothing drives and
        // for one driven by PWM alone.
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("mcuLevel");
        QTest::addColumn<double>("mcuValue");
        // On an open net the two microcontroller reads disagree on purpose: the digital read gives
        // high while the analog value is 0.
        QTest::newRow("nothing") << QStringList{"i"} << -1 << int(NET_UNDRIVEN) << 0.0 << true
                                 << 0.0;
        QTest::newRow("vcc") << QStringList{"H"} << 1 << int(NET_LEVEL) << 1.0 << true << 1.0;
        QTest::newRow("vcc and gnd: wired AND")
            << QStringList{"H", "L"} << 0 << int(NET_LEVEL) << 0.0 << false << 0.0;
        QTest::newRow("wiper 0.5 is high")
            << QStringList{"a0.5"} << 1 << int(NET_LEVEL) << 0.5 << true << 0.5;
        QTest::newRow("wiper 0.49 is low")
            << QStringList{"a0.49"} << 0 << int(NET_LEVEL) << 0.49 << false << 0.49;
        // The lowest driver wins for analog values as well: min(0.3, 1) is 0.3, which is below the
        // 0.5 threshold and so reads low.
        QTest::newRow("wiper and high output")
            << QStringList{"a0.3", "H"} << 0 << int(NET_LEVEL) << 0.3 << false << 0.3;
        QTest::newRow("wiper and low output")
            << QStringList{"a0.8", "L"} << 0 << int(NET_LEVEL) << 0.0 << false << 0.0;
        QTest::newRow("motor pwm alone")
            << QStringList{"M0.5"} << -1 << int(NET_MOTOR_PWM) << 0.5 << true << 0.0;
        QTest::newRow("servo pwm alone")
            << QStringList{"S0.25"} << -1 << int(NET_SERVO_PWM) << 0.25 << true << 0.0;
        // A conflict blanks the reading's value to 0, but the level and the microcontroller's
        // value still follow the ordinary output, here 1.
        QTest::newRow("motor pwm and a driver")
            << QStringList{"M0.5", "H"} << 1 << int(NET_CONFLICT) << 0.0 << true << 1.0;
        QTest::newRow("two pwm pins")
            << QStringList{"M0.5", "S0.5"} << -1 << int(NET_CONFLICT) << 0.0 << true << 0.0;
        // The record itself holds 1.7, and both value columns expect 1.0, so the limit has to be
        // applied when the net is read, not when a part stores its value.
        QTest::newRow("values unclamped")
            << QStringList{"a1.7"} << 1 << int(NET_LEVEL) << 1.0 << true << 1.0;
    }
    void readings() {
        QFETCH(QStringList, drivers);
        QFETCH(int, level);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(bool, mcuLevel);
        QFETCH(double, mcuValue);
        Circuit c;
        auto *mcu = place(c, "单片机MCU");
        // The canvas objects keep raw pointers to these records. Allocating each one separately
        // keeps its address fixed while the vector grows.
        std::vector<std::unique_ptr<PinRecord>> recs;
        // Each driver is wired straight to PB0, so they all end up in one net, which can be read
        // both as a net and through the microcontroller.
        CanvasObject *first = mcu->pins[McuPin::PB0];
        for (const QString &d : drivers) {
            auto rec = std::make_unique<PinRecord>();
            // For "H", "L" and "i" the rest of the string is empty and this yields 0, which those
            // cases don't use.
            const double v = d.mid(1).toDouble();
            switch (d[0].toLatin1()) {
            case 'H':
                rec->kind = DIGITAL_OUT;
                rec->level = 1;
                break;
            case 'L':
                rec->kind = DIGITAL_OUT;
                rec->level = 0;
                break;
            case 'a':
                rec->kind = ANALOG_OUT;
                rec->value = v;
                break;
            case 'M':
                rec->kind = MOTOR_PWM_OUT;
                rec->value = v;
                break;
            case 'S':
                rec->kind = SERVO_PWM_OUT;
                rec->value = v;
                break;
            default: rec->kind = DIGITAL_IN; break;
            }
            auto *o = c.canvas().newObject(0, 0, 0, 0, ShapeNone);
            o->record = rec.get();
            c.canvas().newConnection(first, o, 0, 0);
            recs.push_back(std::move(rec));
        }
        QCOMPARE(c.readNetLevel(first), level);
        const NetReading r = c.readNetReading(first);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.value, value);
        QCOMPARE(c.readMcuPinLevel(McuPin::PB0), mcuLevel);
        QCOMPARE(c.readMcuPinValue(McuPin::PB0), mcuValue);
        // recs is declared after c and is therefore destroyed first, so the circuit is cleared
        // here while the records its objects point to still exist.
        c.removeAll();
    }

    void mcuPinWiredToVccConvertsTo1023() {
        Circuit c;
        place(c, "单片机MCU");
        auto *vcc = place(c, "电源正VCC");
        wireMcu(c, AnalogChannelPins[2], vcc, 0);
        // VCC is the full-scale value 1.0, and 1.0 × 1023 gives 1023.
        QCOMPARE(c.readAdc(2), 1023);
        // Open input: high as a digital read, 0 as a conversion.
        QCOMPARE(c.readChannelLevel(3), true);
        QCOMPARE(c.readAdc(3), 0);
        // Nothing is wired to port D, so its eight open inputs each read high.
        QCOMPARE(c.readPin('D'), quint8(0xFF));
    }

    void wiperConvertsRounded_data() {
        QTest::addColumn<double>("knob");
        QTest::addColumn<int>("adc");
        // Knob × 1023 gives the conversion. Truncating would yield 511 here and 255 in the next
        // row, so these two rows fix that the result is rounded.
        QTest::newRow("0.5") << 0.5 << 512;   // 511.5 rounds to even
        QTest::newRow("0.25") << 0.25 << 256; // 255.75
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("1") << 1.0 << 1023;
    }
    void wiperConvertsRounded() {
        QFETCH(double, knob);
        QFETCH(int, adc);
        Circuit c;
        place(c, "单片机MCU");
        auto *pot = placeAs<Potentiometer>(c, "可调电阻R");
        wireMcu(c, AnalogChannelPins[0], pot, 0);
        c.setKnobValue(pot, knob);
        QCOMPARE(c.readAdc(0), adc);
    }

    void channelReadsSwitchKindAtOnce() {
        Circuit c;
        place(c, "单片机MCU");
        // The record is kept so that the pin's kind can be checked directly after each kind of
        // read, since the reads themselves change it.
        PinRecord *pc0 = c.mcuPin(AnalogChannelPins[0]);
        c.writeDdr('C', 0x01);
        c.writePort('C', 0x01);
        c.commitPending();
        QCOMPARE(pc0->kind, quint8(DIGITAL_OUT));
        c.clearPending();
        // The conversion makes the pin an analog input first, so its own high
        // output no longer drives the net it reads.
        QCOMPARE(c.readAdc(0), 0);
        QCOMPARE(pc0->kind, quint8(ANALOG_IN));
        QCOMPARE(c.readChannelLevel(0), true);
        QCOMPARE(pc0->kind, quint8(DIGITAL_IN));
        // The staged direction is still output: a later port write restores it.
        c.writePort('C', 0x01);
        c.commitPending();
        QCOMPARE(pc0->kind, quint8(DIGITAL_OUT));
        // Out-of-range channels change nothing.
        QCOMPARE(c.readAdc(6), 0);
        QCOMPARE(c.readChannelLevel(7), false);
        QCOMPARE(c.readChannelLevel(-1), false);
        // Channel 6 is PC6, package pin 1.
        QCOMPARE(c.readChannelLevel(6), true);
        QCOMPARE(c.mcuPin(0)->kind, quint8(DIGITAL_IN));
    }

    void portWritesVisibleOnlyAfterCommit() {
        Circuit c;
        place(c, "单片机MCU");
        c.writePort('B', 0xFF);
        QCOMPARE(c.readPort('B'), quint8(0));
        c.commitPending();
        QCOMPARE(c.readPort('B'), quint8(0xFF));
        // Still inputs: the latch does not drive the nets.
        QCOMPARE(c.mcuPin(McuPin::PB0)->kind, quint8(DIGITAL_IN));
        // Empties the staged list, so the count below covers the direction write alone and not the
        // earlier port B write.
        c.clearPending();
        c.writeDdr('C', 0xFF);
        QCOMPARE(c.pendingCount(), 7); // bit 7 of port C has no pin
        c.commitPending();
        // Changing the direction leaves the latch alone, so it is still 0 and the pins, now
        // outputs, drive low.
        QCOMPARE(c.readPort('C'), quint8(0));
        QCOMPARE(c.readPin('C'), quint8(0x00)); // outputs at latch 0 read themselves low
        QCOMPARE(c.readPort('X'), quint8(0));
    }

    void outputReadsBackAndedWithNet() {
        Circuit c;
        place(c, "单片机MCU");
        auto *gnd = place(c, "电源负GND");
        wireMcu(c, McuPin::PB1, gnd, 0);
        c.writeDdr('B', 0x03);
        c.writePort('B', 0x03);
        c.commitPending();
        // PB0 drives high and reads 1, PB1 gives 1 AND 0 = 0, and the open inputs PB2 to PB7 read
        // 1: 0xFF without bit 1 is 0xFD.
        QCOMPARE(c.readPin('B'), quint8(0xFD)); // PB1 pulled low by GND
    }

    void closedSwitchJoinsNets() {
        Circuit c;
        auto *sw = placeAs<ToggleSwitch>(c, "开关K0");
        auto *vcc = place(c, "电源正VCC");
        auto *led = place(c, "发光二极管LED3");
        wire(c, vcc, 0, sw, 0);
        wire(c, sw, 1, led, 0);
        QCOMPARE(c.readNetLevel(led->pins[0]), -1);
        c.setSwitchClosed(sw, true);
        QCOMPARE(c.readNetLevel(led->pins[0]), 1);
        // Net lookup can't rely on setSwitchClosed to learn of a change; a cache refreshed only by
        // the setter would still report 1 here.
        sw->closed = 0; // a direct field write is seen too
        QCOMPARE(c.readNetLevel(led->pins[0]), -1);
    }

    void pressedKeysJoinRowAndColumn() {
        Circuit c;
        auto *pad = placeAs<Keypad>(c, "4×4键盘");
        auto *gnd = place(c, "电源负GND");
        wire(c, gnd, 0, pad, 2); // row 2
        QCOMPARE(c.readNetLevel(pad->pins[4 + 1]), -1);
        // Pins 0 to 3 are the rows and 4 to 7 the columns, and a key's index is column × 4 + row,
        // so this is key 6.
        c.setKeyPressed(pad, 1 * 4 + 2, true); // row 2, column 1
        QCOMPARE(c.readNetLevel(pad->pins[4 + 1]), 0);
        QCOMPARE(c.readNetLevel(pad->pins[4 + 0]), -1);
        // Two keys in one column join their rows through the column line.
        c.setKeyPressed(pad, 1 * 4 + 0, true);
        // The path runs from GND to row 2, through key 6 to column 1, then through key 4 to row 0.
        // Row 1 has no pressed key and stays undriven.
        QCOMPARE(c.readNetLevel(pad->pins[0]), 0);
        QCOMPARE(c.readNetLevel(pad->pins[1]), -1);
        std::vector<int> net;
        // The count includes the starting pin. The list holds object indexes in ascending order,
        // which lets the test below compare two nets element by element.
        QCOMPARE(c.collectNet(pad->pins[0], net), 4); // row 0, column 1, row 2, GND
        QVERIFY(std::is_sorted(net.begin(), net.end()));
    }

    // The cached nets must always equal a fresh walk, whatever happened since.
    void cachedNetsEqualTheWalk() {
        Circuit c;
        for (int s = 0; s < PaletteSlotCount; ++s) c.paletteItemClick(s);
        std::vector<CanvasObject *> pins;
        for (const PartEntry &e : c.parts())
            for (CanvasObject *p : e.part->pins) pins.push_back(p);
        // A fixed seed repeats the same sequence of changes on each run, so a failing round can be
        // reproduced.
        std::mt19937 rng(7);
        auto pick = [&] { return pins[rng() % pins.size()]; };
        for (int round = 0; round < 300; ++round) {
            switch (rng() % 4) {
            // Both ends are picked independently, so a pin may be joined to itself or a pair
            // joined twice, and the nets must still agree.
            case 0: c.canvas().newConnection(pick(), pick(), 0, 0); break;
            case 1:
                // At least one connection is left in place, which also keeps the modulo below from
                // dividing by zero.
                if (c.canvas().connectionCount() > 1)
                    c.canvas().removeConnection(
                        c.canvas().connectionAt(rng() % c.canvas().connectionCount()));
                break;
            case 2:
                // Switches, and keys in the default case, are changed by writing their fields, so
                // the cache has to notice changes that no method call announced.
                for (const PartEntry &e : c.parts())
                    if (auto *sw = partAs<ToggleSwitch>(e.part)) sw->closed = rng() % 2;
                break;
            default:
                for (const PartEntry &e : c.parts())
                    if (auto *k = partAs<Keypad>(e.part)) k->keys[rng() % 16] ^= 1;
            }
            CanvasObject *probe = pick();
            std::vector<int> walk;
            c.collectNet(probe, walk);
            std::vector<int> cached;
            // The comparison is ordered, so netMembers must list its objects by ascending index,
            // as collectNet does.
            for (const CanvasObject *o : c.netMembers(probe)) cached.push_back(o->index());
            QCOMPARE(cached, walk);
        }
    }
};

// No application object is created, so tests added here can't depend on an event loop.
QTEST_APPLESS_MAIN(TestNets)
#include "tst_nets.moc"
