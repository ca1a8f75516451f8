#include "circuit_fixture.h"
#include "qt_core_types.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {
// Records what the sound statements ask for; the test decides when a tune or
// the talking clock has finished.
struct FakeSound : SoundServices {
    QStringList scores;
    QList<int> voices;
    int clockStarts = 0;
    int silenced = 0;
    int prepared = 0;
    bool playing = false;
    bool talking = false;
    bool playString(const std::string &score) override {
        scores << qtText(score);
        return true;
    }
    bool isPlaying() override { return playing; }
    void playVoice(int n) override { voices << n; }
    void startTalkingClock() override { ++clockStarts; }
    bool talkingClockRunning() override { return talking; }
    void silence() override {
        ++silenced;
        playing = false;
    }
    void prepare() override { ++prepared; }
};

// The header line and then one program line per statement.
QStringList program(std::initializer_list<std::pair<int, const char *>> lines) {
    QStringList out{QStringLiteral("0 REM \"VAREDUD\"")};
    for (const auto &[n, statement] : lines)
        out << QStringLiteral("%1 REM \"%2\"").arg(n).arg(QString::fromUtf8(statement));
    return out;
}

// A headless circuit: the microcontroller and whatever the test adds, running
// one program.
struct Rig {
    ManualClock clock;
    FakeSound sound;
    std::unique_ptr<Simulator> sim;
    Part *mcu;
    Rig() {
        sim = std::make_unique<Simulator>(&clock);
        mcu = place(sim->circuit(), "单片机MCU");
        sim->setSound(&sound);
    }
    explicit Rig(const QStringList &lines) : Rig() { run(lines); }
    void run(const QStringList &lines) {
        sim->run(stdTexts(lines));
        QVERIFY(sim->runState().running);
    }
    void ticks(int n) { runTicks(*sim, n); }
    bool running() { return sim->runState().running; }
    QStringList printed() {
        // What follows "开始" (the checker's findings come before it).
        QStringList out = qtTexts(sim->messages().lines());
        return out.mid(out.indexOf(QStringLiteral("开始")) + 1);
    }
    InterpreterRegisters &regs() { return sim->regs(); }
    PinRecord *pin(int i) { return sim->circuit().mcuPin(i); }
    // PD4..PD7 as driven digital levels, "-" for anything else.
    QString motorLevels() {
        QString s;
        for (int p : {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7})
            s += pin(p)->kind == DIGITAL_OUT ? QChar(u'0' + pin(p)->level) : QChar(u'-');
        return s;
    }
    // A pin as "L<level>" for a digital output, "P<value>" for a PWM output,
    // "I" for an input.
    QString describe(int p) {
        const PinRecord *r = pin(p);
        if (r->kind == DIGITAL_OUT) return QStringLiteral("L%1").arg(r->level);
        if (r->kind == MOTOR_PWM_OUT || r->kind == SERVO_PWM_OUT)
            return QStringLiteral("P%1").arg(r->value, 0, 'g', 4);
        return QStringLiteral("I");
    }
};
const QString End = QStringLiteral("结束");
} // namespace

class TestExecutor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blinkProgramTiming() {
        Rig r;
        Part *led = place(r.sim->circuit(), "发光二极管LED3");
        wireMcu(r.sim->circuit(), McuPin::PB0, led, 0);
        r.run({"0 REM \"VAREDUD\"", "10 REM \"DDRB 1\"", "20 REM \"PORTB 1\"", "30 REM \"WAIT 50\"",
               "40 REM \"PORTB 0\"", "50 REM \"WAIT 50\"", "60 REM \"GOTO 20\""});
        QString trace;
        for (int t = 0; t < 107; ++t) {
            r.ticks(1);
            trace += levelChar(r.sim->circuit(), led->pins[0]);
        }
        // An output still low, then high for 52 ticks, low for 53, high again.
        QCOMPARE(trace, "0" + QString(52, u'1') + QString(53, u'0') + "1");
        r.sim->stop();
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(qtTexts(r.sim->messages().lines()), QStringList({"开始", End}));
    }

    void endFinishesAtTheNextStep() {
        Rig r(program({{10, "END"}}));
        r.ticks(1);
        QVERIFY(r.running());
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(qtTexts(r.sim->messages().lines()), QStringList({"开始", End}));
        QCOMPARE(r.sim->buttons(), (RunButtons{true, false, false, false}));
    }

    void headerOnLaterLineRunsAsAStatement() {
        Rig r({"10 REM \"VAREDUD\"", "20 REM \"PRINT 1\""});
        r.ticks(1);
        QVERIFY(r.printed().isEmpty());
        r.ticks(1);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void forNextLoops_data() {
        QTest::addColumn<QString>("forStatement");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("finalI");
        QTest::addColumn<int>("ticks");
        QTest::newRow("1 to 3") << "FOR I = 1 TO 3" << QStringList{"> 1 <", "> 2 <", "> 3 <"} << 4
                                << 8;
        QTest::newRow("5 to 1 runs once") << "FOR I = 5 TO 1" << QStringList{"> 5 <"} << 6 << 4;
    }
    void forNextLoops() {
        QFETCH(QString, forStatement);
        QFETCH(QStringList, printed);
        QFETCH(int, finalI);
        QFETCH(int, ticks);
        const QByteArray f = forStatement.toUtf8();
        Rig r(program({{10, f.constData()}, {20, "PRINT I"}, {30, "NEXT I"}}));
        r.ticks(ticks - 1);
        QVERIFY(r.running());
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(r.printed(), printed << End);
        QCOMPARE(int(r.regs().vars['I' - 'A']), finalI);
    }

    void jumps_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("GOTO 0 finishes")
            << program({{10, "GOTO 0"}, {20, "PRINT 1"}}) << QStringList{End};
        QTest::newRow("GOTO a missing line goes on at the next")
            << program({{10, "GOTO 15"}, {20, "PRINT 20"}}) << QStringList{"> 20 <", End};
        QTest::newRow("GOTO past the end finishes")
            << program({{10, "GOTO 99"}, {20, "PRINT 1"}}) << QStringList{End};
        QTest::newRow("lookup follows editor order")
            << program({{10, "GOTO 11"}, {30, "PRINT 30"}, {20, "PRINT 20"}, {40, "END"}})
            << QStringList{"> 30 <", End};
        QTest::newRow("GOSUB and RETURN") << program({{10, "GOSUB 100"},
                                                      {20, "PRINT 2"},
                                                      {30, "END"},
                                                      {100, "PRINT 1"},
                                                      {110, "RETURN"}})
                                          << QStringList{"> 1 <", "> 2 <", End};
        // A stray RETURN drives the depth negative: the next GOSUB stores
        // nothing and its RETURN falls through.
        QTest::newRow("RETURN without GOSUB") << program({{10, "RETURN"},
                                                          {20, "PRINT 1"},
                                                          {30, "GOSUB 100"},
                                                          {40, "PRINT 2"},
                                                          {50, "END"},
                                                          {100, "PRINT 3"},
                                                          {110, "RETURN"},
                                                          {120, "PRINT 4"},
                                                          {130, "END"}})
                                              << QStringList{"> 1 <", "> 3 <", "> 4 <", End};
        QTest::newRow("IF true jumps")
            << program(
                   {{10, "IF A = 0 THEN 100"}, {20, "PRINT 20"}, {30, "END"}, {100, "PRINT 100"}})
            << QStringList{"> 100 <", End};
        QTest::newRow("IF variable jumps when not 0") << program({{5, "A=3"},
                                                                  {10, "IF A THEN 100"},
                                                                  {20, "PRINT 20"},
                                                                  {30, "END"},
                                                                  {100, "PRINT 100"}})
                                                      << QStringList{"> 100 <", End};
        QTest::newRow("IF false goes on") << program({{5, "A=3"},
                                                      {10, "IF A >= 5 THEN 100"},
                                                      {20, "PRINT 20"},
                                                      {30, "END"},
                                                      {100, "PRINT 100"}})
                                          << QStringList{"> 20 <", End};
        QTest::newRow("IF without THEN does nothing")
            << program({{10, "IF 1 GOTO 100"}, {20, "PRINT 20"}, {30, "END"}, {100, "PRINT 100"}})
            << QStringList{"> 20 <", End};
        QTest::newRow("second character = assigns")
            << program({{10, "E=5"}, {20, "F=1"}, {30, "PRINT E*10+F"}})
            << QStringList{"> 51 <", End};
        QTest::newRow("unknown statements do nothing")
            << program({{10, "HELLO"}, {20, "QUIT"}, {30, "PDQ"}, {40, "1=2"}, {50, "PRINT 7"}})
            << QStringList{"> 7 <", End};
        // A short statement never sees the tail of a longer one before it.
        QTest::newRow("no stale text")
            << program({{10, "PRINT 1234"}, {20, "PR"}}) << QStringList{"> 1234 <", "> 0 <", End};
        QTest::newRow("statement cut at 128 characters")
            << program({{10, ("A=" + QByteArray("1+").repeated(100) + "1").constData()},
                        {20, "PRINT A"}})
            << QStringList{"> 63 <", End};
    }
    void jumps() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, printed);
        Rig r(lines);
        r.ticks(200);
        QCOMPARE(r.printed(), printed);
    }

    // Statements are recognised by a few of their letters, so odd spellings
    // run as the statement those letters name, and others do nothing. The
    // statement runs inside a subroutine, so RETURN shows as "20".
    void oddSpellings_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("motors"); // PD4..PD7 after the statement
        QTest::addColumn<QString>("wait");   // the wait kind it starts, "-" for none
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("printed");
        const auto row = [](const char *statement, const char *motors, const char *wait,
                            const char *sound, const char *printed) {
            QTest::newRow(statement) << statement << motors << wait << sound << printed;
        };
        row("E=5", "----", "-", "", "500");
        row("R=5", "----", "-", "", "5");
        row("1=2", "----", "-", "", "0");
        row("END", "----", "-", "", "");
        row("RETURN", "----", "-", "", "20");
        row("ROUND", "----", "-", "", "20");
        row("R", "----", "-", "", "20");
        row("REM HELLO", "----", "-", "", "0");
        row("RAMP", "----", "-", "", "0");
        row("RT 3", "0110", "4", "", "0");
        row("RTX", "0110", "-", "", "0");
        row("FD 2", "0101", "1", "", "0");
        row("FDX", "0101", "-", "", "0");
        row("LT 2", "1001", "3", "", "0");
        row("BOX", "1010", "-", "", "0");
        row("FXRE = 7 TO 9", "----", "-", "", "700");
        row("FOOD", "----", "-", "", "0");
        row("GXTO 20", "----", "-", "", "20");
        // GOSUB's target starts at the sixth character: here "0", which ends the run.
        row("GASP 20", "----", "-", "", "");
        row("STX", "0000", "-", "", "0");
        row("STOP", "----", "-", "", "0");
        row("VOLUMX 7", "----", "-", "voice 7", "0");
        row("VOICE 7", "----", "-", "", "0");
        row("CXO", "----", "6", "clock", "0");
        row("COLOR", "----", "-", "", "0");
        row("WHAT 3", "----", "0", "", "0");
        row("PUSH", "----", "-", "", "0");
    }
    void oddSpellings() {
        QFETCH(QString, statement);
        QFETCH(QString, motors);
        QFETCH(QString, wait);
        QFETCH(QString, sound);
        QFETCH(QString, printed);
        const QByteArray s = statement.toUtf8();
        Rig r(program({{10, "GOSUB 100"},
                       {20, "PRINT 20"},
                       {30, "END"},
                       {100, s.constData()},
                       {110, "PRINT E*100+R"},
                       {120, "END"}}));
        r.ticks(2);
        QCOMPARE(r.motorLevels(), motors);
        QCOMPARE(r.regs().waiting ? QString::number(r.regs().waitKind) : QStringLiteral("-"), wait);
        QStringList heard;
        for (int v : r.sound.voices) heard << QStringLiteral("voice %1").arg(v);
        if (r.sound.clockStarts) heard << QStringLiteral("clock");
        QCOMPARE(heard.join(u' '), sound);
        r.ticks(40);
        QVERIFY(!r.running());
        QStringList values;
        for (QString line : r.printed())
            if (line.startsWith(u'>')) values << line.remove(u'>').remove(u'<').trimmed();
        QCOMPARE(values.join(u' '), printed);
    }

    void waitsCountSteps_data() {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<int>("printTick");
        QTest::newRow("WAIT 5") << "WAIT 5" << 7;
        QTest::newRow("WAIT 0") << "WAIT 0" << 2;
        QTest::newRow("WAIT -3") << "WAIT -3" << 2;
        QTest::newRow("FD 0") << "FD 0" << 2;
        QTest::newRow("FDX") << "FDX" << 2;
    }
    void waitsCountSteps() {
        QFETCH(QString, wait);
        QFETCH(int, printTick);
        const QByteArray w = wait.toUtf8();
        Rig r(program({{10, w.constData()}, {20, "PRINT 1"}}));
        r.ticks(printTick - 1);
        QVERIFY(r.printed().isEmpty());
        r.ticks(1);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void forwardDrivesForItsCountThenStops() {
        Rig r(program({{10, "FD 5"}, {20, "PRINT 1"}}));
        QStringList trace;
        for (int t = 0; t < 7; ++t) {
            r.ticks(1);
            trace << r.motorLevels();
        }
        QCOMPARE(trace, QStringList({"0101", "0101", "0101", "0101", "0101", "0000", "0000"}));
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void motorPatterns_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("levels");
        QTest::newRow("forward") << "FDX"
                                 << "0101";
        QTest::newRow("backward") << "BKX"
                                  << "1010";
        QTest::newRow("left") << "LTX"
                              << "1001";
        QTest::newRow("right") << "RTX"
                               << "0110";
        QTest::newRow("backward counted") << "BK 3"
                                          << "1010";
        QTest::newRow("left counted") << "LT 3"
                                      << "1001";
        QTest::newRow("right counted") << "RT 3"
                                       << "0110";
    }
    void motorPatterns() {
        QFETCH(QString, statement);
        QFETCH(QString, levels);
        const QByteArray s = statement.toUtf8();
        Rig r(program({{10, s.constData()}, {20, "STX"}, {30, "WAIT 100"}}));
        r.ticks(1);
        QCOMPARE(r.motorLevels(), levels);
        r.ticks(4);
        QCOMPARE(r.motorLevels(), QStringLiteral("0000"));
    }

    void motorStatement_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("pins"); // PD4, PD5, PD6, PD7
        QTest::newRow("full ahead and back")
            << "MOTOR 255, -255" << QStringList{"L0", "P1", "P1", "L0"};
        QTest::newRow("zero") << "MOTOR 0,0" << QStringList{"P0", "L0", "P0", "L0"};
        QTest::newRow("clamped") << "MOTOR 300,0" << QStringList{"L0", "P1", "P0", "L0"};
        QTest::newRow("partial") << "MOTOR -51, 102" << QStringList{"P0.2", "L0", "L0", "P0.4"};
        QTest::newRow("no comma does nothing") << "MOTOR 100" << QStringList{"I", "I", "I", "I"};
    }
    void motorStatement() {
        QFETCH(QString, statement);
        QFETCH(QStringList, pins);
        const QByteArray s = statement.toUtf8();
        Rig r(program({{10, s.constData()}, {20, "WAIT 100"}}));
        r.ticks(1);
        QStringList actual;
        for (int p : {McuPin::PD4, McuPin::PD5, McuPin::PD6, McuPin::PD7}) actual << r.describe(p);
        QCOMPARE(actual, pins);
    }

    void portStatements() {
        Rig r(program({{10, "DDRB 255"},
                       {20, "PORTB 255"},
                       {30, "LED 5"},
                       {40, "PORTB = 255"},
                       {50, "WAIT 100"}}));
        auto portB = [&] {
            QString s;
            for (int b = 0; b < 8; ++b) s += r.describe(PortPins[0][b]);
            return s;
        };
        r.ticks(1);
        QCOMPARE(portB(), QStringLiteral("L0L0L0L0L0L0L0L0"));
        r.ticks(1);
        QCOMPARE(portB(), QStringLiteral("L1L1L1L1L1L1L1L1"));
        r.ticks(1); // LED 5: PB0 and PB2 high, PB1 low
        QCOMPARE(portB(), QStringLiteral("L1L0L1L1L1L1L1L1"));
        // A written "=" is read as the expression: "=0" is 0, whatever follows.
        r.ticks(1);
        QCOMPARE(portB(), QStringLiteral("L0L0L0L0L0L0L0L0"));
    }

    void ledFromInputs() {
        Rig r(program({{10, "LED 5"}, {20, "WAIT 100"}}));
        r.ticks(1);
        QCOMPARE(r.describe(McuPin::PB0), QStringLiteral("L1"));
        QCOMPARE(r.describe(McuPin::PB1), QStringLiteral("L0"));
        QCOMPARE(r.describe(McuPin::PB2), QStringLiteral("L1"));
    }

    void keyOffsetIsClamped_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("offset");
        QTest::newRow("KEY 9") << "KEY 9" << 7;
        QTest::newRow("KEY -2") << "KEY -2" << 0;
        QTest::newRow("KEY 3") << "KEY 3" << 3;
    }
    void keyOffsetIsClamped() {
        QFETCH(QString, statement);
        QFETCH(int, offset);
        const QByteArray s = statement.toUtf8();
        Rig r(program({{10, s.constData()}}));
        r.ticks(1);
        QCOMPARE(int(r.regs().keyOffset), offset);
    }

    void fiveServos_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("pins"); // PC0..PC4
        QTest::newRow("E form") << "SERVOE 9, 18, 27, 0, -9, 0"
                                << QStringList{"P0.5", "P1", "P1", "P0", "P-0.5"};
        QTest::newRow("X form") << "SERVOX 18,9,0,9,18,1,2,3,4"
                                << QStringList{"P1", "P0.5", "P0", "P0.5", "P1"};
        // Fields without their comma are missing and leave their pins alone.
        QTest::newRow("missing fields")
            << "SERVOE 9, 18" << QStringList{"P0.5", "I", "I", "I", "I"};
        QTest::newRow("no field") << "SERVOE" << QStringList{"I", "I", "I", "I", "I"};
        QTest::newRow("evaluate-only SE form")
            << "SETXY 9,9,9,9,9,9" << QStringList{"I", "I", "I", "I", "I"};
    }
    void fiveServos() {
        QFETCH(QString, statement);
        QFETCH(QStringList, pins);
        const QByteArray s = statement.toUtf8();
        Rig r(program({{10, s.constData()}, {20, "WAIT 100"}}));
        r.ticks(1);
        QStringList actual;
        for (int ch = 0; ch < 5; ++ch) actual << r.describe(AnalogChannelPins[ch]);
        QCOMPARE(actual, pins);
    }

    void servoPartSeesTheStagedDuty() {
        Rig r;
        Part *servo = place(r.sim->circuit(), "舵机");
        wireMcu(r.sim->circuit(), AnalogChannelPins[2], servo, 0);
        r.run(program({{10, "SERVOE 0,0,9,0,0,0"}, {20, "WAIT 100"}}));
        r.ticks(1);
        const NetReading reading = r.sim->circuit().readPartPinReading(servo, 0);
        QCOMPARE(int(reading.kind), int(NET_SERVO_PWM));
        QCOMPARE(reading.value, 0.5);
    }

    void stopDuringWaitEndsAtTheNextTick() {
        Rig r(program({{10, "FD 1000"}}));
        r.ticks(3);
        QCOMPARE(r.motorLevels(), QStringLiteral("0101"));
        r.sim->stop();
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(qtTexts(r.sim->messages().lines()), QStringList({"开始", End}));
        QCOMPARE(r.motorLevels(), QStringLiteral("0000"));
    }

    void minimizeAndPauseFreezeWaits() {
        Rig r(program({{10, "WAIT 3"}, {20, "PRINT 1"}}));
        r.ticks(2); // the WAIT and one waiting step
        r.sim->windowMinimized();
        r.ticks(10);
        r.sim->windowRestored();
        r.sim->pause();
        r.ticks(10);
        r.sim->resume();
        r.ticks(2);
        QVERIFY(r.printed().isEmpty());
        r.ticks(1);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void stopIsServedAfterRestore() {
        Rig r(program({{10, "WAIT 100"}}));
        r.ticks(1);
        r.sim->windowMinimized();
        r.sim->stop();
        r.ticks(5);
        QVERIFY(r.running());
        r.sim->windowRestored();
        r.ticks(1);
        QVERIFY(!r.running());
    }

    void playWaitsForTheTune() {
        Rig r(program({{10, "KEY 2"}, {20, "PLAY 1A3A5C"}, {30, "PRINT 1"}}));
        r.sound.playing = true;
        r.ticks(5);
        QCOMPARE(r.sound.scores, QStringList({"E4;120,120;G4;120,120;B4;144"}));
        QVERIFY(r.printed().isEmpty());
        r.sound.playing = false;
        r.ticks(1); // the wait ends
        QVERIFY(r.printed().isEmpty());
        r.ticks(1);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    // Run opens the output ahead of the first note; Stop during a tune and
    // the plain end of a run both silence what still sounds.
    void stopAndEndOfRunSilence() {
        Rig r(program({{10, "PLAY 1A3A5C"}, {20, "PRINT 1"}}));
        QCOMPARE(r.sound.prepared, 1);
        r.sound.playing = true;
        r.ticks(5);
        QCOMPARE(r.sound.silenced, 0);
        r.sim->stop();
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(r.sound.silenced, 1);
        QVERIFY(r.printed().contains(End));

        r.run(program({{10, "VOICEX 5"}}));
        r.ticks(3);
        QVERIFY(!r.running());
        QCOMPARE(r.sound.silenced, 2);
    }

    void playWithTooShortTextDoesNothing() {
        Rig r(program({{10, "PLAY 1"}, {20, "PRINT 1"}}));
        r.sound.playing = true;
        r.ticks(2);
        QVERIFY(r.sound.scores.isEmpty());
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void playWithoutSoundBackEndWaitsOneStep() {
        Rig r(program({{10, "PLAY 1A"}, {20, "PRINT 1"}}));
        r.sim->setSound(nullptr);
        r.ticks(3);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void voiceAndTalkingClock() {
        Rig r(program({{10, "VOICEX 5"},
                       {20, "VOICEX -1"},
                       {30, "VOICEX 193"},
                       {40, "CLOCK"},
                       {50, "PRINT 1"}}));
        r.sound.talking = true;
        r.ticks(6);
        QCOMPARE(r.sound.voices, QList<int>({5, 193}));
        QCOMPARE(r.sound.clockStarts, 1);
        QVERIFY(r.printed().isEmpty());
        r.sound.talking = false;
        r.ticks(2);
        QCOMPARE(r.printed(), QStringList({"> 1 <"}));
    }

    void divisionByZeroEndsTheRunNamingTheLine() {
        Rig r(program({{10, "A = 7"}, {20, "PRINT A"}, {30, "A = 5 / (A - 7)"}, {40, "PRINT A"}}));
        r.ticks(3);
        QVERIFY(!r.running());
        QCOMPARE(r.printed(), QStringList({"> 7 <", "第 4 行：除数为零", End}));
        QCOMPARE(int(r.regs().vars[0]), 7);
    }

    void divisionByZeroStagesNothing() {
        Rig r(program({{10, "PORTB 1/0"}}));
        r.ticks(1);
        QCOMPARE(r.sim->circuit().readPort('B'), quint8(0));
        QVERIFY(!r.running());
    }

    void gosubBeyondHundredLevelsEndsTheRun() {
        Rig r(program({{40, "GOSUB 40"}}));
        r.ticks(100);
        QVERIFY(r.running());
        QCOMPARE(int(r.regs().gosubDepth), 100);
        r.ticks(1);
        QVERIFY(!r.running());
        QCOMPARE(r.printed(), QStringList({"第 2 行：子程序嵌套超过 100 层", End}));
        QCOMPARE(int(r.regs().gosubDepth), 100);
    }

    void strayReturnsStopAtTheBottom() {
        Rig r(program({{10, "RETURN"}, {20, "PRINT 1"}}));
        r.regs().gosubDepth = -32768;
        r.ticks(3);
        QCOMPARE(int(r.regs().gosubDepth), -32768);
        QCOMPARE(r.printed(), QStringList({"> 1 <", End}));
    }

    void channelReadsInStatementsActAtOnce() {
        // The value is dropped, but ADC still turns the pin into an input.
        Rig r(program({{10, "DDRC 255"}, {20, "SETW ADC3"}, {30, "WAIT 100"}}));
        r.ticks(1);
        QCOMPARE(int(r.pin(AnalogChannelPins[3])->kind), int(DIGITAL_OUT));
        r.ticks(1);
        QCOMPARE(int(r.pin(AnalogChannelPins[3])->kind), int(ANALOG_IN));
    }

    void noProgramTextCrashesOrHangs() {
        // Random statements built from the dialect's letters, keywords and
        // operators; every run must keep stepping and keep its registers sane.
        static const char *const pieces[] = {
            "FOR",   "TO",    "THEN",  "GOSUB", "GOTO",    "RETURN", "NEXT",  "SERVOE", "SERVOX",
            "PLAY",  "MOTOR", "SIN(",  "COS(",  "RANDOM(", "PCX",    "JK",    "ADC",    "PIN",
            "PORT",  "0x",    "DDR",   "LED",   "KEY",     "WAIT",   "PRINT", "IF",     "VOICEX",
            "CLOCK", "SETXY", "END",   "FD",    "BK",      "RT",     "LT",    "STX",    "HOUR",
            "RA",    "COM",   "COLOR", "RE",    "MIC",     "LPR",    ",",     "(",      ")",
            "=",     "<>",    "<=",    ">=",    "<",       ">",      "+",     "-",      "*",
            "/",     " AND ", " OR ",  " NOT ", "0",       "1",      "7",     "9",      "32767",
            "A",     "B",     "I",     "Z",     "\t",      "x",      "~"};
        QRandomGenerator rng(20240611);
        for (int prog = 0; prog < 400; ++prog) {
            QStringList lines{QStringLiteral("0 REM \"VAREDUD\"")};
            const int count = 1 + rng.bounded(12);
            for (int l = 0; l < count; ++l) {
                QString s;
                const int parts = rng.bounded(1, rng.bounded(2) ? 8 : 80);
                for (int k = 0; k < parts; ++k)
                    s += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
                s.replace(u'"', QStringLiteral("\"\""));
                lines << QStringLiteral("%1 REM \"%2\"").arg(rng.bounded(-5, 60)).arg(s);
            }
            Rig r(lines);
            r.sound.playing = rng.bounded(2);
            r.sound.talking = rng.bounded(2);
            r.ticks(300);
            QVERIFY(r.regs().gosubDepth <= InterpreterRegisters::GosubCapacity);
            QVERIFY(r.regs().keyOffset >= 0 && r.regs().keyOffset <= 7);
            QCOMPARE(int(r.sim->program().buffer().text[StatementBuffer::Capacity]), 0);
        }
    }
};

QTEST_APPLESS_MAIN(TestExecutor)
#include "tst_executor.moc"
