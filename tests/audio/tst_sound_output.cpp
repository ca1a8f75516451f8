#include "basic/sound_board.h"
#include "fluid_output.h"
#include "midi/note_generator.h"
#include "qt_core_types.h"
#include "talking_clock_worker.h"
#include "wav_clip.h"

#include <QElapsedTimer>
#include <QTest>

#include <mutex>

namespace {

// Plays nothing; records the order and lets a test hold a clip open.
struct ListClips : ClipPlayer {
    std::mutex mutex;
    QStringList played;
    void playResourceAsync(const std::string &name) override { add("async " + qtText(name)); }
    void playFileAsync(const std::string &path) override { add("file " + qtText(path)); }
    void playResourceSync(const std::string &name) override { add(qtText(name)); }
    void add(const QString &s) {
        std::lock_guard lock(mutex);
        played << s;
    }
};

} // namespace

class TestSoundOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void talkingClockSpeaksOneSentence() {
        ListClips clips;
        TalkingClockWorker clock(clips, [] { return QTime(14, 10); });
        QVERIFY(!clock.running());
        clock.start();
        clock.start(); // still speaking, or done: never a second sentence at once
        clock.wait();
        QVERIFY(!clock.running());
        const QStringList expected{"BS_XZWAV",   "BS_XIAWUWAV", "BS_LIANGWAV",
                                   "BS_DIANWAV", "BS_SHIWAV",   "BS_FENWAV"};
        QVERIFY(clips.played.size() == expected.size() ||
                clips.played.size() == 2 * expected.size());
        QCOMPARE(clips.played.mid(0, expected.size()), expected);
        clips.played.clear();
        clock.start();
        clock.wait();
        QCOMPARE(clips.played, expected);
    }

    // The real output: on a machine without a sound server MIDI is refused at
    // once and the speak-time sentence keeps its length in silence; with one,
    // the calls still return.
    void fluidOutputNeverHangs() {
        FluidSoundOutput out;
        NoteGenerator midi(&out);
        midi.setWallClock(&OutputLink::nowMs);
        midi.midiAvailable(); // asking opens the device
        QTRY_VERIFY_WITH_TIMEOUT(out.deviceOpen() || out.deviceSettled(), 5000);
        if (!out.deviceOpen()) {
            // The failed attempt is not repeated for a while.
            QVERIFY(!midi.midiAvailable());
            QVERIFY(!midi.playString("C4,E4,G4"));
            QVERIFY(!midi.playNote(60));
            QVERIFY(!midi.isPlaying());
            QVERIFY(!midi.setDevice(-1));
            out.playResourceAsync("M_01WAV");
            // The sentence is silent but still takes its spoken length, so a
            // program waits at the speak-time statement as it does with sound.
            qint64 spoken = 0;
            const QStringList clips = qtTexts(talkingClockClips(ClockTime(22, 45)));
            for (const QString &clip : clips)
                spoken +=
                    wavHeaderDurationMs(readClipResource(qtText(timeClipResource(stdText(clip)))));
            QVERIFY(spoken > 1000);
            TalkingClockWorker clock(out, [] { return QTime(22, 45); });
            QElapsedTimer sentence;
            sentence.start();
            clock.start();
            clock.wait();
            QVERIFY2(sentence.elapsed() >= spoken - clips.size(),
                     qPrintable(QString::number(sentence.elapsed())));
        } else {
            QVERIFY(midi.playString("C4;5"));
            QVERIFY(midi.isPlaying());
            midi.stop(); // not ready yet: only cancels loops
            QTRY_VERIFY_WITH_TIMEOUT(!midi.isPlaying(), 5000);
            out.playResourceAsync("M_01WAV");
            out.cutClip();
        }
    }

    void missingClipReturnsAtOnce() {
        FluidSoundOutput out;
        QElapsedTimer t;
        t.start();
        out.playResourceSync("NO_SUCH_CLIP");
        out.playFileAsync("/nonexistent/300.WAV");
        QVERIFY(t.elapsed() < 1000);
    }
};

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_sound_output.moc"
