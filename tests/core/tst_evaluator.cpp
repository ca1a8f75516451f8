#include "basic/evaluator.h"
#include "circuit_fixture.h"

#include <QTest>

#include <memory>

namespace {
// A simulator with a placed microcontroller and a clock standing at 14:35:20.
struct Bench {
    ManualClock clock;
    std::unique_ptr<Simulator> sim;
    Bench() {
        clock.time = ClockTime(14, 35, 20);
        sim = std::make_unique<Simulator>(&clock);
        place(sim->circuit(), "单片机MCU");
    }
    Evaluator &ev() { return sim->interpreter().evaluator(); }
    qint16 eval(const QString &expr) {
        auto &text = sim->program().buffer().text;
        text.fill(0);
        const int n = std::min<int>(int(expr.size()), StatementBuffer::Capacity);
        std::copy_n(expr.utf16(), n, text.begin());
        ev().cursor = 0;
        ev().divisionByZero = false;
        return ev().evaluate();
    }
    PinRecord *pin(int i) { return sim->circuit().mcuPin(i); }
};
} // namespace

class TestEvaluator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expressions_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("cursor"); // -1: the whole text is used

        // Right recursion: every two-operand level groups to the right.
        QTest::newRow("10-4-3") << "10-4-3" << 0 << 0 << 9 << -1;
        QTest::newRow("8/4/2") << "8/4/2" << 0 << 0 << 4 << -1;
        QTest::newRow("a/b*c") << "12/2*3" << 0 << 0 << 2 << -1;
        QTest::newRow("(10-4)-3") << "(10-4)-3" << 0 << 0 << 3 << -1;
        QTest::newRow("1+2*3") << "1+2*3" << 0 << 0 << 7 << -1;
        // OR and AND bind tighter than * and /.
        QTest::newRow("2*3|4") << "2*3|4" << 0 << 0 << 14 << -1;
        QTest::newRow("A>5}B<3 true") << "A>5}B<3" << 7 << 4 << -1 << -1;
        // 0 > ((5 AND 1) < 3) is 0 > -1: signed, so true as well.
        QTest::newRow("A>5}B<3 signed") << "A>5}B<3" << 0 << 1 << -1 << -1;
        QTest::newRow("A>5}B<3 false") << "A>5}B<3" << 0 << 4 << 0 << -1;
        QTest::newRow("A=B=C") << "A=B=C" << 0 << 0 << 0 << -1;
        QTest::newRow("5>3") << "5>3" << 0 << 0 << -1 << -1;
        QTest::newRow(">= false") << "4!5" << 0 << 0 << 0 << -1;
        QTest::newRow("<= true") << "5$5" << 0 << 0 << -1 << -1;
        QTest::newRow("<> true") << "1#2" << 0 << 0 << -1 << -1;
        QTest::newRow("signed compare") << "-1<1" << 0 << 0 << -1 << -1;
        QTest::newRow("~0") << "~0" << 0 << 0 << -1 << -1;
        QTest::newRow("-~0") << "-~0" << 0 << 0 << 1 << -1;
        QTest::newRow("~1") << "~1" << 0 << 0 << -2 << -1;
        QTest::newRow("--5") << "--5" << 0 << 0 << 5 << -1;
        // Numbers: hex, octal, decimal, 16-bit wrap.
        QTest::newRow("0x1F") << "0x1F" << 0 << 0 << 31 << -1;
        QTest::newRow("0x1f") << "0x1f" << 0 << 0 << 31 << -1;
        QTest::newRow("017") << "017" << 0 << 0 << 15 << -1;
        QTest::newRow("0") << "0" << 0 << 0 << 0 << -1;
        QTest::newRow("08 stops at 8") << "08" << 0 << 0 << 0 << 1;
        QTest::newRow("0X is octal 0") << "0X5" << 0 << 0 << 0 << 1;
        QTest::newRow("0x alone") << "0x" << 0 << 0 << 0 << 0;
        QTest::newRow("0x1FFFF keeps 16 bits") << "0x1FFFF" << 0 << 0 << -1 << -1;
        QTest::newRow("32767+1") << "32767+1" << 0 << 0 << -32768 << -1;
        QTest::newRow("300*300") << "300*300" << 0 << 0 << 24464 << -1;
        QTest::newRow("32768") << "32768" << 0 << 0 << -32768 << -1;
        QTest::newRow("70000") << "70000" << 0 << 0 << 4464 << -1;
        QTest::newRow("-32768/-1") << "-32768/-1" << 0 << 0 << -32768 << -1;
        QTest::newRow("truncates toward zero") << "-7/2" << 0 << 0 << -3 << -1;
        // Sine table and its reductions.
        QTest::newRow("SIN(0)") << "SIN(0)" << 0 << 0 << 128 << -1;
        QTest::newRow("SIN(90)") << "SIN(90)" << 0 << 0 << 255 << -1;
        QTest::newRow("SIN(-90)") << "SIN(-90)" << 0 << 0 << 1 << -1;
        QTest::newRow("SIN(450)") << "SIN(450)" << 0 << 0 << 255 << -1;
        QTest::newRow("SIN(30) tie to even") << "SIN(30)" << 0 << 0 << 192 << -1;
        QTest::newRow("SIN(150)") << "SIN(150)" << 0 << 0 << 192 << -1;
        QTest::newRow("SIN(210) tie to even") << "SIN(210)" << 0 << 0 << 64 << -1;
        QTest::newRow("SIN(330)") << "SIN(330)" << 0 << 0 << 64 << -1;
        QTest::newRow("COS(0)") << "COS(0)" << 0 << 0 << 255 << -1;
        QTest::newRow("COS(180)") << "COS(180)" << 0 << 0 << 1 << -1;
        QTest::newRow("SIN of -32768")
            << "SIN(-32768)" << 0 << 0 << int(Evaluator::sineTable()[352]) << -1;
        QTest::newRow("only the name letters count") << "SIXX90]+1" << 0 << 0 << 256 << -1;
        // Functions recognised by a few letters, with their skip counts.
        QTest::newRow("RANDOM(1)") << "RANDOM(1)" << 0 << 0 << 0 << -1;
        QTest::newRow("RANDOM(0)") << "RANDOM(0)" << 0 << 0 << 0 << -1;
        QTest::newRow("RANDOM(-5)") << "RANDOM(-5)" << 0 << 0 << 0 << -1;
        QTest::newRow("HOUR") << "HOUR" << 0 << 0 << 14 << -1;
        QTest::newRow("HOXX") << "HOXX+1" << 0 << 0 << 15 << -1;
        QTest::newRow("MINUTE") << "MINUTE" << 0 << 0 << 35 << -1;
        QTest::newRow("SECOND") << "SECOND" << 0 << 0 << 20 << -1;
        QTest::newRow("RA5") << "RA5" << 0 << 0 << 5 << -1;
        QTest::newRow("RAX") << "RAX" << 0 << 0 << 0 << -1;
        QTest::newRow("RA char code") << "RAA" << 0 << 0 << 17 << -1;
        QTest::newRow("COM") << "COM1234+1" << 0 << 0 << 1 << -1;
        QTest::newRow("COLOR") << "COLOR1+2" << 0 << 0 << 2 << -1;
        QTest::newRow("LPR") << "LPR+3" << 0 << 0 << 3 << -1;
        QTest::newRow("RE") << "RE12+4" << 0 << 0 << 4 << -1;
        QTest::newRow("C alone is a variable") << "CA" << 0 << 0 << 0 << 1;
        QTest::newRow("ADC7") << "ADC7" << 0 << 0 << 0 << -1;
        QTest::newRow("open ADC0") << "ADC0" << 0 << 0 << 0 << -1;
        QTest::newRow("PC6") << "PC6" << 0 << 0 << 0 << -1;
        QTest::newRow("PINA") << "PINA" << 0 << 0 << 0 << -1;
        QTest::newRow("PORTX") << "PORTX" << 0 << 0 << 0 << -1;
        QTest::newRow("open PC3") << "PC3" << 0 << 0 << 8 << -1;
        QTest::newRow("open JK2") << "JK2" << 0 << 0 << 4 << -1;
        QTest::newRow("open PCX") << "PCX" << 0 << 0 << 31 << -1;
        QTest::newRow("open MIC") << "MIC" << 0 << 0 << 32 << -1;
        QTest::newRow("open PINB") << "PINB" << 0 << 0 << 255 << -1;
        QTest::newRow("PINC has seven pins") << "PINC" << 0 << 0 << 127 << -1;
        QTest::newRow("PORTB latch") << "PORTB" << 0 << 0 << 0 << -1;
        // No syntax errors: missing operands are 0, stray text ends the expression.
        QTest::newRow("A+") << "A+" << 5 << 0 << 5 << -1;
        QTest::newRow("3)") << "3)" << 0 << 0 << 3 << 1;
        QTest::newRow("AB") << "AB" << 1 << 2 << 1 << 1;
        QTest::newRow("lower case skipped") << "a" << 0 << 0 << 0 << 1;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 0;
        QTest::newRow("unclosed parenthesis") << "1+(2" << 0 << 0 << 3 << -1;
        QTest::newRow("name at the very end") << "HO" << 0 << 0 << 14 << -1;
        QTest::newRow("SIN at the very end") << "SI" << 0 << 0 << 128 << -1;
    }
    void expressions() {
        QFETCH(QString, expr);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, expected);
        QFETCH(int, cursor);
        Bench t;
        t.sim->regs().vars[0] = qint16(a);
        t.sim->regs().vars[1] = qint16(b);
        QCOMPARE(int(t.eval(expr)), expected);
        QCOMPARE(t.ev().cursor, cursor < 0 ? int(expr.size()) : cursor);
        QVERIFY(!t.ev().divisionByZero);
    }

    void sineTableLandmarks() {
        const auto &s = Evaluator::sineTable();
        QCOMPARE(int(s[0]), 128);
        QCOMPARE(int(s[90]), 255);
        QCOMPARE(int(s[180]), 128);
        QCOMPARE(int(s[270]), 1);
        for (int i = 0; i < 360; ++i) QVERIFY(s[i] >= 1);
    }

    void divisionByZeroIsFlaggedAndCountsAsZero() {
        Bench t;
        QCOMPARE(int(t.eval("1+5/0")), 1);
        QVERIFY(t.ev().divisionByZero);
        QCOMPARE(int(t.eval("5/(1-1)*7")), 0);
        QVERIFY(t.ev().divisionByZero);
    }

    void randomStaysInRange() {
        Bench t;
        for (int i = 0; i < 200; ++i) {
            const int v = t.eval("RANDOM(6)");
            QVERIFY2(v >= 0 && v < 6, qPrintable(QString::number(v)));
        }
    }

    void timeComesFromTheInjectedClock() {
        Bench t;
        t.clock.time = ClockTime(9, 5, 59);
        QCOMPARE(int(t.eval("HOUR*100+MINUTE")), 905);
        QCOMPARE(int(t.eval("SECOND")), 59);
    }

    void channelReadsSwitchPinsToInputsAtOnce() {
        Bench t;
        // PC0 and PC1 wired together, both driving low.
        Part *mcu = t.sim->circuit().mcu();
        wire(t.sim->circuit(), mcu, AnalogChannelPins[0], mcu, AnalogChannelPins[1]);
        for (int ch : {0, 1}) {
            t.pin(AnalogChannelPins[ch])->kind = DIGITAL_OUT;
            t.pin(AnalogChannelPins[ch])->level = 0;
        }
        // PCX releases all five pins before reading any, so neither holds the
        // other low.
        QCOMPARE(int(t.eval("PCX")), 31);
        for (int ch = 0; ch < 5; ++ch)
            QCOMPARE(int(t.pin(AnalogChannelPins[ch])->kind), int(DIGITAL_IN));
    }

    void outOfRangeChannelsTouchNoPin() {
        Bench t;
        for (int i = 0; i < t.sim->circuit().mcu()->pinCount(); ++i) t.pin(i)->kind = DIGITAL_OUT;
        QCOMPARE(int(t.eval("ADC7+PC6+PC9")), 0);
        for (int i = 0; i < t.sim->circuit().mcu()->pinCount(); ++i)
            QCOMPARE(int(t.pin(i)->kind), int(DIGITAL_OUT));
        QCOMPARE(int(t.eval("ADC2")), 0);
        QCOMPARE(int(t.pin(AnalogChannelPins[2])->kind), int(ANALOG_IN));
    }

    void deepNestingAndLongTextStayInTheBuffer() {
        Bench t;
        // 128 characters of nesting, names and unary operators: all end at the
        // buffer's terminator.
        for (const QString &s : {QString(200, u'('), QString(200, u'-'), QString(200, u'~'),
                                 QString("SIN(").repeated(40), QString("RANDOM(").repeated(30),
                                 QString("PO").repeated(70), QString("COM").repeated(50)}) {
            t.eval(s);
            QVERIFY(t.ev().cursor >= 0 && t.ev().cursor <= StatementBuffer::Capacity);
        }
    }
};

QTEST_APPLESS_MAIN(TestEvaluator)
#include "tst_evaluator.moc"
