// The live output when its sound server misbehaves: a device that is gone
// before PLAY, vanishes during it or stalls must never hold a PLAY wait past
// the tune's length plus the margin, and sound must come back with the device.
#include "basic/sound_board.h"
#include "fluid_output.h"
#include "midi/note_generator.h"
#include "talking_clock_worker.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Pulls 10 ms of frames every 10 ms, like a sound server, until told to
// vanish (its thread ends and nothing more is pulled) or to stall.
class FakeDevice final : public AudioDevice {
public:
    std::atomic<bool> present{true};
    std::atomic<int> opened{0};
    std::atomic<int> openStreams{0};
    std::atomic<float> peak{0.0f};
    std::atomic<qint64> pulls{0};
    std::atomic<int> stallMs{0};
    std::atomic<quint64> vanishGeneration{0};

    void vanish() {
        present = false;
        ++vanishGeneration;
    }
    float takePeak() { return peak.exchange(0.0f); }

    std::unique_ptr<AudioStream> open(RenderFunction render, void *context) override;
    QString name() const override { return QStringLiteral("fake"); }
};

class FakeStream final : public AudioStream {
public:
    FakeStream(FakeDevice &device, AudioDevice::RenderFunction render, void *context)
        : m_device(device) {
        ++m_device.openStreams;
        const quint64 generation = device.vanishGeneration;
        m_thread = std::thread([this, render, context, generation] {
            float left[441];
            float right[441];
            auto next = std::chrono::steady_clock::now();
            while (!m_stop) {
                if (m_device.vanishGeneration != generation) return; // the server is gone
                if (const int ms = m_device.stallMs.exchange(0))
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                render(context, left, right, 441);
                ++m_device.pulls;
                float p = 0.0f;
                for (int i = 0; i < 441; ++i)
                    p = std::max({p, std::abs(left[i]), std::abs(right[i])});
                float old = m_device.peak;
                while (p > old && !m_device.peak.compare_exchange_weak(old, p)) {
                }
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~FakeStream() override {
        m_stop = true;
        m_thread.join();
        --m_device.openStreams;
    }

private:
    FakeDevice &m_device;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::unique_ptr<AudioStream> FakeDevice::open(RenderFunction render, void *context) {
    if (!present) return nullptr;
    ++opened;
    return std::make_unique<FakeStream>(*this, render, context);
}

constexpr qint64 TuneMs = 1000;
const std::string Tune = "C4;25,25;E4;25,25;G4;25,25;C5;25"; // 4 x 250 ms
// Slack for a loaded test machine on top of the generator's own margin.
constexpr qint64 SlackMs = 400;

struct Live {
    FakeDevice *device = new FakeDevice;
    FluidSoundOutput out;
    NoteGenerator midi{&out};
    explicit Live(OutputLink::Timing timing) : out(std::unique_ptr<AudioDevice>(device), timing) {
        midi.setWallClock(&OutputLink::nowMs);
    }
};

OutputLink::Timing quickTiming() {
    OutputLink::Timing t;
    t.retryMs = 300;
    t.lossMs = 500;
    return t;
}

} // namespace

class TestOutputLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        FluidSoundOutput probe;
        if (!probe.error().isEmpty()) QSKIP(qPrintable(probe.error()));
    }

    void waitEndsOnTime_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("vanished before PLAY") << "before";
        QTest::newRow("vanished during PLAY") << "during";
        QTest::newRow("stalled 3 s during PLAY") << "stall";
        QTest::newRow("no device at all") << "absent";
    }
    void waitEndsOnTime() {
        QFETCH(QString, fault);
        Live live(quickTiming());
        if (fault == "absent") live.device->present = false;
        live.midi.midiAvailable();
        QTRY_VERIFY_WITH_TIMEOUT(live.out.deviceOpen() || live.out.deviceSettled(), 5000);
        if (fault == "before") {
            QTRY_VERIFY(live.device->pulls > 5);
            live.device->vanish();
        }

        QElapsedTimer t;
        t.start();
        const bool accepted = live.midi.playString(Tune);
        if (fault == "during" || fault == "stall") {
            QVERIFY(accepted);
            QTest::qWait(300);
            if (fault == "during")
                live.device->vanish();
            else
                live.device->stallMs = 3000;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!live.midi.isPlaying(),
                                 int(TuneMs + NoteGenerator::PlayMarginMs + SlackMs));
        QVERIFY2(t.elapsed() <= TuneMs + NoteGenerator::PlayMarginMs + SlackMs,
                 qPrintable(QString::number(t.elapsed())));
        if (fault != "stall") {
            // A lost device ends the wait at once, not at the bound.
            QVERIFY2(t.elapsed() < TuneMs, qPrintable(QString::number(t.elapsed())));
        }

        // The server returns: after the retry interval sound is heard again and
        // the tune ends by itself.
        live.device->present = true;
        QTRY_VERIFY_WITH_TIMEOUT(live.out.deviceSettled(), 5000);
        QTest::qWait(350);
        live.device->takePeak();
        QVERIFY(live.midi.playString("C5;20"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.midi.isPlaying(), 2000);
        QVERIFY(live.device->takePeak() > 0.01f);
    }

    // A retry never comes sooner than the interval, and never blocks.
    void retryIsRateLimited() {
        OutputLink::Timing timing;
        timing.retryMs = 60000;
        Live live(timing);
        live.device->present = false;
        QVERIFY(live.midi.midiAvailable()); // the first attempt
        QTRY_VERIFY_WITH_TIMEOUT(live.out.deviceSettled(), 5000);
        live.device->present = true;
        QElapsedTimer t;
        t.start();
        QVERIFY(!live.midi.playString(Tune));
        QVERIFY(!live.midi.isPlaying());
        QCOMPARE(live.device->opened.load(), 0);
        QVERIFY(t.elapsed() < 100);
    }

    // Nothing sounding for the idle time closes the device; the next sound
    // opens it again and is heard.
    void quietWhenSilent() {
        OutputLink::Timing timing;
        timing.idleMs = 300;
        Live live(timing);
        QVERIFY(live.midi.playString("C5;10"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.midi.isPlaying(), 2000);
        QCOMPARE(live.device->openStreams.load(), 1);
        // The piano's ring counts as sound; it fades, then the device closes.
        QTRY_COMPARE_WITH_TIMEOUT(live.device->openStreams.load(), 0, 15000);
        QVERIFY(live.out.deviceSettled());
        live.device->takePeak();
        QVERIFY(live.midi.playString("C5;20"));
        QTRY_VERIFY_WITH_TIMEOUT(!live.midi.isPlaying(), 2000);
        QCOMPARE(live.device->opened.load(), 2);
        QVERIFY(live.device->takePeak() > 0.01f);
    }

    // Stop silences a held, sustained tune and cuts a voice clip, but the
    // talking clock's clip plays on.
    void silenceStopsTuneAndVoice() {
        Live live(OutputLink::Timing{});
        TalkingClockWorker clock(live.out);
        SoundBoard board(live.midi, live.out, clock, {});
        live.midi.setSustain(true);
        QVERIFY(board.playString("C4;500"));
        board.playVoice(7);
        QTest::qWait(300);
        QVERIFY(live.device->takePeak() > 0.01f);
        board.silence();
        QVERIFY(!board.isPlaying());
        QTest::qWait(700); // the release
        live.device->takePeak();
        QTest::qWait(200);
        QVERIFY2(live.device->takePeak() < 0.002f, "still sounding after Stop");

        QElapsedTimer t;
        t.start();
        std::thread speaker([&] { live.out.playResourceSync("BS_XZWAV"); });
        QTest::qWait(50);
        board.silence();
        speaker.join();
        QVERIFY(t.elapsed() > 200); // the clock's clip was not cut
    }
};

QTEST_GUILESS_MAIN(TestOutputLoss)
#include "tst_output_loss.moc"
