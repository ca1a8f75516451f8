#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "offline_renderer.h"
#include "wav_clip.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

double keyFrequency(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Power of one frequency over a window of the left channel (Goertzel).
double power(const RenderedAudio &a, double freq, qint64 fromMs, qint64 lengthMs) {
    const qint64 from = fromMs * a.sampleRate / 1000;
    const qint64 n = lengthMs * a.sampleRate / 1000;
    const double w = 2.0 * M_PI * freq / a.sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (qint64 i = 0; i < n && from + i < qint64(a.left.size()); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        const double s0 = a.left[size_t(from + i)] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// Plays a score through the generator in simulated time and keeps what was played.
std::vector<SoundEvent> playScore(const std::string &score) {
    SoundEventLog log;
    RecordingMidiPort port;
    port.log = &log;
    NoteGenerator gen(&port);
    if (!gen.playString(score)) return {};
    port.advanceTo(60000);
    return log.events();
}

} // namespace

class TestOfflineRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        OfflineRenderer r;
        if (!r.ok()) QSKIP(qPrintable("no General MIDI SoundFont: " + r.error()));
    }

    // The tune a PLAY statement hands over: 1A3A5C with key offset 0.
    void notesHaveTheirPitchAndStart() {
        const std::vector<SoundEvent> events = playScore("C4;120,120;E4;120,120;G4;144");
        QVERIFY(!events.empty());
        // Note ons at ticks 0, 120 and 240 of 10 ms.
        QList<qint64> onTimes;
        QList<int> keys;
        for (const SoundEvent &e : events)
            if ((e.message & 0xF0) == 0x90 && ((e.message >> 16) & 0x7F) != 0) {
                onTimes << e.timeMs;
                keys << int((e.message >> 8) & 0x7F);
            }
        QCOMPARE(onTimes, (QList<qint64>{0, 1200, 2400}));
        QCOMPARE(keys, (QList<int>{48, 52, 55}));

        const RenderedAudio audio = OfflineRenderer().render(events);
        QCOMPARE(audio.sampleRate, 44100);
        QVERIFY(audio.left.size() >= size_t(3840 * 44.1));
        for (int i = 0; i < 3; ++i) {
            const double f = keyFrequency(keys[i]);
            const qint64 at = onTimes[i] + 100; // past the attack
            const double p = power(audio, f, at, 400);
            // The note's own fundamental stands far above the neighbouring semitones
            // and the fundamentals of the other two notes.
            for (double other : {f * std::pow(2.0, 1 / 12.0), f / std::pow(2.0, 1 / 12.0)})
                QVERIFY2(p > 10 * power(audio, other, at, 400), qPrintable(QString::number(f)));
            for (int j = 0; j < 3; ++j)
                if (j != i) QVERIFY(p > 10 * power(audio, keyFrequency(keys[j]), at, 400));
        }
        // Silence before the second note would show at its start otherwise: the
        // E is absent before 1200 ms and present after.
        const double e = keyFrequency(52);
        QVERIFY(power(audio, e, 1200 + 50, 200) > 20 * power(audio, e, 900, 200));
    }

    void wavFileRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tune.wav");
        QString error;
        QVERIFY(OfflineRenderer().renderToWav(playScore("N69;50"), path, &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        const WavClip clip = parseWav(data);
        QCOMPARE(clip.sampleRate, 44100);
        QVERIFY(clip.durationMs() >= 1500); // 500 ms note + 1 s tail
        float peak = 0;
        for (float v : clip.samples) peak = std::max(peak, std::abs(v));
        QVERIFY2(peak > 0.05f, "the raised gain must make the tune audible");
        QVERIFY(peak < 1.0f);
    }

    void unwritablePathFailsCleanly() {
        QString error;
        QVERIFY(!OfflineRenderer().renderToWav(playScore("C4"), "/nonexistent/dir/x.wav", &error));
        QVERIFY(!error.isEmpty());
    }

    void clipsShareOneChannel() {
        std::vector<SoundEvent> events;
        events.push_back({0, SoundEvent::Clip, 0, "M_93WAV"});
        events.push_back({200, SoundEvent::Clip, 0, "F_01WAV"});
        const RenderedAudio audio = OfflineRenderer().render(events, 0);
        const qint64 f01 = parseWav(readClipResource("F_01WAV")).durationMs();
        const qint64 m93 = parseWav(readClipResource("M_93WAV")).durationMs();
        QVERIFY(m93 > 200 + f01 + 100);
        // The second clip cut the first: silence once the second has ended.
        const size_t from = size_t((200 + f01 + 5) * 44100 / 1000);
        QVERIFY(audio.left.size() > from);
        float rest = 0;
        for (size_t i = from; i < audio.left.size(); ++i)
            rest = std::max(rest, std::abs(audio.left[i]));
        QCOMPARE(rest, 0.0f);
        float during = 0;
        for (size_t i = 0; i < from; ++i) during = std::max(during, std::abs(audio.left[i]));
        QVERIFY(during > 0.05f);
    }
};

QTEST_GUILESS_MAIN(TestOfflineRender)
#include "tst_offline_render.moc"
