// The real output through a real sound server: a private PulseAudio with a
// null sink, started for this test alone (its own runtime folder, no session
// bus, killed at the end). A short tune goes out through the live output, the
// sink's monitor is recorded, and the notes' onsets and pitches are compared
// with the offline render of the same tune.
#include "fluid_output.h"
#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "offline_renderer.h"
#include "private_pulse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int Rate = 44100;
const std::string Tune = "C4;25,25;E4;25,25;G4;25,25;C5;25"; // 4 x 250 ms
const int Keys[] = {48, 52, 55, 60};
constexpr int NoteMs = 250;

// Level in 5 ms hops.
std::vector<double> envelope(const std::vector<float> &s) {
    const size_t hop = Rate / 200;
    std::vector<double> e;
    for (size_t i = 0; i + hop <= s.size(); i += hop) {
        double sum = 0;
        for (size_t j = i; j < i + hop; ++j) sum += double(s[j]) * s[j];
        e.push_back(std::sqrt(sum / double(hop)));
    }
    return e;
}

double goertzel(const std::vector<float> &s, double freq, double fromMs, double lengthMs) {
    const qint64 from = qint64(fromMs * Rate / 1000);
    const qint64 n = qint64(lengthMs * Rate / 1000);
    const double coeff = 2.0 * std::cos(2.0 * M_PI * freq / Rate);
    double s1 = 0, s2 = 0;
    for (qint64 i = 0; i < n && from + i < qint64(s.size()); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        const double s0 = s[size_t(from + i)] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The note onsets in ms. The tune's start is where the level first reaches a
// tenth of its peak; each note's onset is then where the power of its own
// fundamental, in 30 ms windows, first reaches a quarter of its highest value
// near the note's expected time: the previous note's decay does not count.
QList<double> onsets(const std::vector<float> &s) {
    const std::vector<double> e = envelope(s);
    if (e.empty()) return {};
    const double peak = *std::max_element(e.begin(), e.end());
    size_t first = 0;
    while (first < e.size() && e[first] < peak / 10) ++first;
    QList<double> out;
    for (int n = 0; n < 4; ++n) {
        const double f = 440.0 * std::pow(2.0, (Keys[n] - 69) / 12.0);
        const double centre = first * 5.0 + n * NoteMs;
        std::vector<double> p;
        for (double t = centre - 60; t <= centre + 80; t += 2.5)
            p.push_back(t < 0 ? 0.0 : goertzel(s, f, t, 30));
        const double top = *std::max_element(p.begin(), p.end());
        size_t i = 0;
        while (i < p.size() && p[i] < top / 4) ++i;
        out << centre - 60 + 2.5 * double(i);
    }
    return out;
}

// The strongest frequency within half a semitone of the key's, in cents from it.
double pitchCents(const std::vector<float> &s, int key, double fromMs) {
    const double f = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    double best = 0, bestPower = -1;
    for (int c = -50; c <= 50; ++c) {
        const double p = goertzel(s, f * std::pow(2.0, c / 1200.0), fromMs, 200);
        if (p > bestPower) {
            bestPower = p;
            best = c;
        }
    }
    return best;
}

std::vector<float> offlineRender() {
    SoundEventLog log;
    RecordingMidiPort port;
    port.log = &log;
    NoteGenerator gen(&port);
    gen.playString(Tune);
    port.advanceTo(60000);
    const RenderedAudio a = OfflineRenderer().render(log.events(), 500);
    std::vector<float> mono(a.left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (a.left[i] + a.right[i]);
    return mono;
}

} // namespace

class TestLivePulse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tuneThroughARealServer() {
        if (!OfflineRenderer().ok()) QSKIP("no General MIDI SoundFont");
        PrivatePulse pulse;
        const QString why = pulse.start();
        if (!why.isEmpty()) QSKIP(qPrintable("no PulseAudio server could start here: " + why));
        const QByteArray oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", pulse.server().toLocal8Bit());

        // A take can lose frames when the test machine is swamped by other
        // jobs; five takes with a fault each fail.
        const std::vector<float> offline = offlineRender();
        const QList<double> ref = onsets(offline);
        QCOMPARE(ref.size(), 4);
        QStringList faults;
        for (int take = 0; take < 5; ++take) {
            QVERIFY(pulse.startRecording());
            const QString fault = playTake(offline, ref, pulse);
            if (fault.isEmpty()) break;
            faults << fault;
        }
        if (oldServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", oldServer);
        QVERIFY2(faults.size() < 5, qPrintable(faults.join("; ")));
    }

private:
    // Plays the tune once through the live output while the monitor is
    // recorded; empty when onsets and pitches match the offline render.
    static QString playTake(const std::vector<float> &offline, const QList<double> &ref,
                            PrivatePulse &pulse) {
        qint64 waitMs = 0;
        {
            FluidSoundOutput out;
            NoteGenerator midi(&out);
            midi.setWallClock(&OutputLink::nowMs);
            if (!midi.midiAvailable()) return QStringLiteral("no output");
            QElapsedTimer t;
            t.start();
            while (!out.deviceOpen() && t.elapsed() < 3000) QTest::qWait(10);
            if (!out.deviceOpen()) return QStringLiteral("the output did not open");
            QTest::qWait(100);
            t.restart();
            if (!midi.playString(Tune)) return QStringLiteral("PLAY refused");
            while (midi.isPlaying() && t.elapsed() < 3000) QTest::qWait(5);
            waitMs = t.elapsed();
            QTest::qWait(300);
        }
        const std::vector<float> recorded = pulse.stopRecording();
        // The device reported the end itself, not the wall-clock bound.
        if (waitMs < 4 * NoteMs - 20 || waitMs >= 4 * NoteMs + NoteGenerator::PlayMarginMs)
            return QStringLiteral("the wait took %1 ms").arg(waitMs);
        const QList<double> live = onsets(recorded);
        if (live.size() != 4 || recorded.size() <= size_t((live[0] + 4 * NoteMs) * Rate / 1000))
            return QStringLiteral("the recording ends before the tune");
        for (int n = 0; n < 4; ++n) {
            // Rhythm: each onset after the first as far from it as offline.
            const double liveOffset = live[n] - live[0];
            const double refOffset = ref[n] - ref[0];
            if (std::abs(liveOffset - refOffset) > 10)
                return QStringLiteral("note %1 at %2 ms, offline %3 ms")
                    .arg(n)
                    .arg(liveOffset)
                    .arg(refOffset);
            // Pitch: the same as offline, and the key's own.
            const double liveCents = pitchCents(recorded, Keys[n], live[n] + 30);
            const double refCents = pitchCents(offline, Keys[n], ref[n] + 30);
            if (std::abs(liveCents - refCents) > 7 || std::abs(refCents) > 20)
                return QStringLiteral("note %1: %2 cents live, %3 offline")
                    .arg(n)
                    .arg(liveCents)
                    .arg(refCents);
        }
        return {};
    }
};

QTEST_GUILESS_MAIN(TestLivePulse)
#include "tst_live_pulse.moc"
