// Every palette part on one canvas, driven through the microcontroller's ports
// one statement's worth per tick, and checked on what a student would see.

#include "behaviour_rig.h"
#include "core_printers.h"
#include "qt_core_types.h"

#include <QTest>

#include <atomic>
#include <cstddef>

// Counts heap allocations while armed, to show a tick allocates nothing.
static std::atomic<bool> g_countAllocations{false};
static std::atomic<int> g_allocations{0};
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer owns malloc and must see every allocation, so a second
// interposer would bypass it (and crash before it starts); it reports each
// allocation to a hook instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *,
                                                                  std::size_t),
                                                         void (*)(const volatile void *));
static void countAllocation(const volatile void *, std::size_t) {
    if (g_countAllocations) ++g_allocations;
}
static void ignoreFree(const volatile void *) {}
static const int g_hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
#else
// Qt's containers call malloc directly, so malloc itself is interposed (glibc).
extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
extern "C" void *malloc(std::size_t n) {
    if (g_countAllocations) ++g_allocations;
    return __libc_malloc(n);
}
extern "C" void *calloc(std::size_t n, std::size_t m) {
    if (g_countAllocations) ++g_allocations;
    return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, std::size_t n) {
    if (g_countAllocations) ++g_allocations;
    return __libc_realloc(p, n);
}
#endif

namespace {
Part *partOf(Circuit &c, PartClass cls, int variant = 0) {
    return c.slot(paletteSlotOf(cls, variant));
}

struct Board : Rig {
    quint8 portB = 0;
    LcdModule *lcd;
    TwoDigitDisplay *two;
    LedBar *bar;
    CathodeLed *led0;
    AnodeLed *led3;
    Motor *motor;
    Servo *servo;
    DFlipFlop *dff;
    Voltmeter *meter;
    Part *not2;

    Board() {
        for (int s = 0; s < PaletteSlotCount; ++s) c.paletteItemClick(s);
        lcd = static_cast<LcdModule *>(partOf(c, PartClass::LcdModule));
        two = static_cast<TwoDigitDisplay *>(partOf(c, PartClass::TwoDigitDisplay));
        bar = static_cast<LedBar *>(partOf(c, PartClass::LedBar));
        led0 = static_cast<CathodeLed *>(partOf(c, PartClass::CathodeLed, 1));
        led3 = static_cast<AnodeLed *>(partOf(c, PartClass::AnodeLed, 1));
        motor = static_cast<Motor *>(partOf(c, PartClass::Motor, 1));
        servo = static_cast<Servo *>(partOf(c, PartClass::Servo));
        dff = static_cast<DFlipFlop *>(partOf(c, PartClass::DFlipFlop, 1));
        meter = static_cast<Voltmeter *>(partOf(c, PartClass::Voltmeter));
        Part *vcc = partOf(c, PartClass::PowerRail), *dac = partOf(c, PartClass::Dac8Bit);
        Part *scope = partOf(c, PartClass::Oscilloscope), *not1 = partOf(c, PartClass::NotGate, 1);
        not2 = partOf(c, PartClass::NotGate, 2);
        QCOMPARE(c.partCount(), 43);

        for (int i = 0; i < 3; ++i) connect(PB[i], lcd, i);
        for (int i = 0; i < 8; ++i) {
            connect(PD[i], lcd, 3 + i);
            connect(PD[i], two, i);
            connect(PD[i], bar, i);
            connect(PD[i], dac, i);
        }
        connect(22, two, 8); // PC0, PC1: digit lines
        connect(23, two, 9);
        connect(PB[3], led0, 0);
        connect(PB[4], led3, 0);
        connect(PB[5], motor, 0);
        connect(24, motor, 1); // PC2: motor PWM
        connect(25, servo, 0); // PC3: servo PWM
        connect(26, dff, 2);   // PC4: clock
        join(vcc, 0, dff, 1);
        join(vcc, 0, not1, 0);
        join(not1, 1, not2, 0);
        auto *pot = static_cast<Potentiometer *>(partOf(c, PartClass::Potentiometer));
        c.setKnobValue(pot, 0.66);
        join(pot, 0, meter, 0);
        connect(PB[2], scope, 0); // the LCD's E line
        join(dac, 8, scope, 1);

        c.writeDdr('B', 0xFF);
        c.writeDdr('C', 0x13); // PC0, PC1, PC4 digital outputs
        c.writeDdr('D', 0xFF);
        c.writePort('C', 0x03); // both digits deselected
        c.stagePwmOut(c.mcuPin(24), MOTOR_PWM_OUT, 0.5);
        c.stagePwmOut(c.mcuPin(25), SERVO_PWM_OUT, 1.0);
        c.commitPending();
    }
    // One statement per tick, as the interpreter runs them.
    void statement(char port, quint8 v) {
        if (port == 'B') portB = v;
        c.writePort(port, v);
        c.commitPending();
        tick();
    }
    void lcdWrite(bool rs, quint8 v) {
        statement('D', v);
        statement('B', quint8((portB & ~0x07) | (rs ? 0x05 : 0x04)));
        statement('B', quint8(portB & ~0x04));
    }
};
} // namespace

class TestFullCircuit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPartShowsItsState() {
        Board b;
        b.sim.scopeTraces().startCapture();
        for (quint8 i : {0x38, 0x0C}) b.lcdWrite(false, i);
        for (char ch : QByteArray("HI 42")) b.lcdWrite(true, quint8(ch));
        // Multiplex "12" onto the two-digit display.
        b.statement('D', 0x06);
        b.statement('C', 0x02);
        b.statement('C', 0x03);
        b.statement('D', 0x5B);
        b.statement('C', 0x01);
        b.statement('C', 0x13); // and clock the flip-flop
        b.statement('B', 0x10); // LED0 on (low), LED3 on (high), motor terminal A low
        b.tick(20);

        QCOMPARE(qtTexts(b.lcd->controller.shownLines()),
                 (QStringList{QStringLiteral("HI 42           "), QString(16, ' ')}));
        QVERIFY(qtText(b.lcd->controller.dotRows()).startsWith(QStringLiteral("#...# .###.")));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.two->segments.data()), 16),
                 QByteArray("\0\1\1\0\0\0\0\0\1\1\0\1\1\0\1\0", 16));
        // The bar shows the last byte on port D, lit where low.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.bar->leds.data()), 8),
                 QByteArray("\0\0\1\0\0\1\0\1", 8));
        QCOMPARE(int(b.led0->lit), 1);
        QCOMPARE(int(b.led3->lit), 1);
        QVERIFY(b.motor->angle > 0.0f);
        QCOMPARE(b.motor->speed, 0.5f);
        QCOMPARE(b.servo->angle, 90.0f);
        QCOMPARE(int(b.dff->q), 1);
        QCOMPARE(levelChar(b.c, b.not2->pins[1]), '1');
        QCOMPARE(b.meter->reading, std::string("3.30000"));

        const InstrumentTraces &t = b.sim.scopeTraces();
        QCOMPARE(t.pointCount(0), int(b.sim.tickCount()));
        int highs = 0;
        for (int i = 0; i < t.pointCount(0); ++i) highs += t.at(0, i) == 1.0f;
        QCOMPARE(highs, 7); // one E pulse per LCD transfer, each one tick high
        QCOMPARE(t.at(1, t.pointCount(1) - 1), float(0x5B / 255.0));
        QVERIFY(InstrumentTraces::isGap(t.at(2, 0)));
    }

    void ticksAllocateNothing() {
        Board b;
        b.sim.scopeTraces().startCapture();
        b.sim.audioTraces().startCapture();
        b.tick(3); // first trace blocks, first readings
        g_allocations = 0;
        g_countAllocations = true;
        for (int n = 0; n < 300; ++n) {
            b.lcdWrite(n % 2, quint8('A' + n % 26)); // transfers, display and bar changes
            b.statement('C', n % 2 ? 0x02 : 0x01);   // digits latching
        }
        g_countAllocations = false;
        QCOMPARE(g_allocations.load(), 0);
        QVERIFY(b.motor->angle > 0.0f);
    }
};

QTEST_APPLESS_MAIN(TestFullCircuit)
#include "tst_full_circuit.moc"
