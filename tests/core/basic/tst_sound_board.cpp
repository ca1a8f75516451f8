/*
 * Tests the sound side of the BASIC runtime without any audio device: the words of the spoken
 * time, the mapping from voice numbers to clips, and the board that passes calls on to the note
 * generator, clip player and talking clock. Fakes record what they are asked to play, and time
 * moves only when a test advances it. One test runs the same program in a window-like simulator
 * and in the headless runner and compares how long a tune holds each of them up.
 */
#include "basic/simulated_sound.h"
#include "basic/sound_board.h"
#include "basic/talking_clock.h"
#include "circuit_fixture.h"
#include "core_printers.h"
#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "sim/headless_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keeps the kind of call in front of the name, so a test can tell which of the three ways of
// playing the board chose.
struct FakeClips : ClipPlayer {
    QStringList played;
    void playResourceAsync(const std::string &name) override { played << "async " + qtText(name); }
    void playFileAsync(const std::string &path) override { played << "file " + qtText(path); }
    void playResourceSync(const std::string &name) override { played << "sync " + qtText(name); }
};

// start() only counts and leaves isRunning alone, so a test sets the running state by hand.
struct FakeClock : TalkingClock {
    int starts = 0;
    bool isRunning = false;
    void start() override { ++starts; }
    bool running() const override { return isRunning; }
};

} // namespace

class TestSoundBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hours are spoken on a 12-hour scale after the half of the day: 20:00 is XIAWU 8, while 12:30
    // keeps SHI 2 and 00:00 says 0. An hour of two is LIANG, but a minute digit of two stays 2.
    // Minutes below ten get a leading 0, ten to nineteen start with SHI without a 1, a final zero
    // is not spoken, and no minutes at all becomes ZHENG.
    void talkingClock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("clips");
        QTest::newRow("00:00") << QTime(0, 0) << "XZ SHANGWU 0 DIAN ZHENG";
        QTest::newRow("09:05") << QTime(9, 5) << "XZ SHANGWU 9 DIAN 0 5 FEN";
        QTest::newRow("12:30") << QTime(12, 30) << "XZ XIAWU SHI 2 DIAN 3 SHI FEN";
        QTest::newRow("14:10") << QTime(14, 10) << "XZ XIAWU LIANG DIAN SHI FEN";
        QTest::newRow("22:45") << QTime(22, 45) << "XZ XIAWU SHI DIAN 4 SHI 5 FEN";
        QTest::newRow("02:02") << QTime(2, 2) << "XZ SHANGWU LIANG DIAN 0 2 FEN";
        QTest::newRow("11:11") << QTime(11, 11) << "XZ SHANGWU SHI 1 DIAN SHI 1 FEN";
        QTest::newRow("20:00") << QTime(20, 0) << "XZ XIAWU 8 DIAN ZHENG";
        // The 59 seconds are dropped, not rounded up to 11:00.
        QTest::newRow("10:59") << QTime(10, 59, 59) << "XZ SHANGWU SHI DIAN 5 SHI 9 FEN";
        QTest::newRow("12:00") << QTime(12, 0) << "XZ XIAWU SHI 2 DIAN ZHENG";
        QTest::newRow("13:20") << QTime(13, 20) << "XZ XIAWU 1 DIAN 2 SHI FEN";
    }
    void talkingClock() {
        QFETCH(QTime, time);
        QFETCH(QString, clips);
        QCOMPARE(qtTexts(talkingClockClips(coreTime(time))).join(QLatin1Char(' ')), clips);
    }

    void clipResourceNames() {
        QCOMPARE(timeClipResource("XZ"), std::string("BS_XZWAV"));
        QCOMPARE(timeClipResource("0"), std::string("BS_0WAV"));
    }

    // Three blocks of 94 numbers: 0 to 93 is the M voice, 100 to 193 the F voice with 100 taken
    // off, and 300 to 393 files on disk. The rows sit on both sides of each limit, and an empty
    // string means that nothing is played.
    void voiceRanges_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("played");
        QTest::newRow("0") << 0 << "async M_00WAV";
        QTest::newRow("7") << 7 << "async M_07WAV";
        QTest::newRow("93") << 93 << "async M_93WAV";
        QTest::newRow("94") << 94 << "";
        QTest::newRow("99") << 99 << "";
        QTest::newRow("100") << 100 << "async F_00WAV";
        QTest::newRow("193") << 193 << "async F_93WAV";
        QTest::newRow("194") << 194 << "";
        QTest::newRow("299") << 299 << "";
        QTest::newRow("300 present") << 300 << "file 300";
        QTest::newRow("393 present") << 393 << "file 393";
        QTest::newRow("301 missing") << 301 << "";
        QTest::newRow("394") << 394 << "";
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("32767") << 32767 << "";
    }
    void voiceRanges() {
        QFETCH(int, number);
        QFETCH(QString, played);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("WAV"));
        // Empty files are enough, as FakeClips never opens them. 394.WAV exists on purpose, so row
        // 394 shows that the range refuses it and not a missing file; 301.WAV is left out for the
        // opposite case.
        for (const char *name : {"WAV/300.WAV", "WAV/393.WAV", "WAV/394.WAV"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        RecordingMidiPort port;
        NoteGenerator midi(&port);
        FakeClips clips;
        FakeClock clock;
        SoundBoard board(midi, clips, clock, voiceFilesIn(dir.path()));
        board.playVoice(number);
        if (played.startsWith("file ")) {
            QCOMPARE(clips.played.size(), 1);
            // mid(5) cuts off "file ", so 300 becomes WAV/300.WAV under the temporary folder.
            QCOMPARE(clips.played[0],
                     "file " + QDir(dir.path()).filePath("WAV/" + played.mid(5) + ".WAV"));
        } else {
            QCOMPARE(clips.played.join(','), played);
        }
    }

    void boardJoinsGeneratorAndClock() {
        RecordingMidiPort port;
        NoteGenerator midi(&port);
        FakeClips clips;
        FakeClock clock;
        SoundBoard board(midi, clips, clock, {});
        QVERIFY(board.playString("C4;120,120;E4;120"));
        QVERIFY(board.isPlaying());
        port.advanceTo(2400);
        QVERIFY(!board.isPlaying());
        board.startTalkingClock();
        QCOMPARE(clock.starts, 1);
        // Still false after a start, because the fake clock never sets its flag; the board reports
        // the clock's state and keeps none of its own.
        QVERIFY(!board.talkingClockRunning());
        clock.isRunning = true;
        QVERIFY(board.talkingClockRunning());
    }

    // The headless runner's talking clock: clips follow each other by their length.
    void simulatedSentence() {
        SoundEventLog log;
        // Every clip lasts 300 ms and 20:00 needs five of them: XZ, XIAWU, 8, DIAN and ZHENG, due
        // at 0, 300, 600, 900 and 1200.
        SimulatedClips clips(
            log, [](const std::string &) { return 300; }, [] { return ClockTime(20, 0); });
        clips.start();
        QVERIFY(clips.running());
        clips.advanceTo(299);
        clips.start(); // still speaking: no second sentence
        QCOMPARE(log.events().size(), std::size_t(1));
        clips.advanceTo(900);
        // The clips at 0, 300, 600 and 900 have started; the one due at exactly 900 counts.
        QCOMPARE(log.events().size(), std::size_t(4));
        QCOMPARE(log.events()[3].name, std::string("BS_DIANWAV"));
        QCOMPARE(log.events()[3].timeMs, 900);
        clips.playResourceAsync("M_07WAV"); // cuts DIAN: ZHENG follows at once
        clips.advanceTo(900);
        // Index 4 is the M_07 clip that cut in. ZHENG now starts at 900 instead of 1200, so the
        // sentence ends at 1200.
        QCOMPARE(log.events()[5].name, std::string("BS_ZHENGWAV"));
        QCOMPARE(log.events()[5].timeMs, 900);
        QVERIFY(clips.running());
        clips.advanceTo(1199);
        QVERIFY(clips.running());
        clips.advanceTo(1200);
        QVERIFY(!clips.running());
        QCOMPARE(log.events().size(), std::size_t(6));
    }

    // A tune loop without any sound output, in the window (wall clock, 1 ms
    // ticks here) and in the runner (simulated sound): both stay on the PLAY
    // line for the tune's length.
    void silentTuneTakesItsTimeAsInTheRunner() {
        const QStringList program{"0 REM \"VAREDUD\"", "10 REM \"PLAY 1A3A5C\"",
                                  "20 REM \"A = A + 1\"", "30 REM \"GOTO 10\""};
        auto ticksToFirstLoop = [](Simulator &sim, const std::function<void(qint64)> &tick) {
            // The limit of 10,000 ticks keeps a PLAY that never ends from hanging the test. The
            // variable turns nonzero only once the line after PLAY has run.
            qint64 t = 0;
            while (sim.regs().vars[0] == 0 && t < 10'000) tick(++t);
            return t;
        };

        qint64 wallMs = 0;
        // The generator and the board read the same variable, so both see the time that the tick
        // function sets.
        auto wall = [&wallMs] { return wallMs; };
        RecordingMidiPort port;
        port.available = false; // no sound server
        NoteGenerator midi(&port);
        midi.setSustain(true);
        midi.setWallClock(wall);
        FakeClips clips;
        FakeClock clock;
        SoundBoard board(midi, clips, clock, {});
        board.setWallClock(wall);
        ManualClock simClock;
        Simulator window(&simClock);
        window.skipCalibration();
        window.setSound(&board);
        place(window.circuit(), "单片机MCU");
        window.run(stdTexts(program));
        const qint64 silent = ticksToFirstLoop(window, [&](qint64 t) {
            // Time must move before the tick, or the PLAY wait would be judged by the previous
            // millisecond.
            wallMs = t;
            window.tick(0.001, 0.001 * double(t));
        });

        HeadlessSession runner(0.001, ClockTime(12, 0, 0), [](const std::string &) { return 0; },
                               {});
        place(runner.simulator().circuit(), "单片机MCU");
        runner.simulator().run(stdTexts(program));
        const qint64 simulated =
            ticksToFirstLoop(runner.simulator(), [&](qint64 t) { runner.step(t); });

        // A lower bound is needed as well: if both sides skipped the tune, the comparison below
        // would still pass.
        QVERIFY2(simulated > 3000, qPrintable(QString::number(simulated)));
        // One tick is 1 ms on both sides, so the two may differ by two ticks.
        QVERIFY2(qAbs(silent - simulated) <= 2,
                 qPrintable(QStringLiteral("%1 / %2").arg(silent).arg(simulated)));
        window.setSound(nullptr);
    }

    // Without MIDI output and without a clock to time the tune by, the PLAY
    // wait ends at once.
    void boardWithoutOutput() {
        RecordingMidiPort port;
        port.available = false;
        NoteGenerator midi(&port);
        FakeClips clips;
        FakeClock clock;
        SoundBoard board(midi, clips, clock, {});
        // No wall clock is set on the generator or the board here, unlike in the test above, so
        // the tune is refused rather than timed in silence.
        QVERIFY(!board.playString("C4"));
        QVERIFY(!board.isPlaying());
    }
};

QTEST_APPLESS_MAIN(TestSoundBoard)
#include "tst_sound_board.moc"
