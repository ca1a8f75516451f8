#pragma once
// Live sound: the MIDI port the note generator plays on and the one-channel
// clip player, synthesised by FluidSynth and mixed into one audio device.
// Stream records are played as the device pulls frames, at 10 ms per tick; the
// stream notifications are posted to the thread that created this object.
// The device is opened when sound is wanted and closed after a quiet spell
// (OutputLink). When it is lost, a running stream ends and a clip is cut at
// once, so nothing waits on a device that no longer plays; while no device can
// be opened, requests are refused and clips return at once.

#include "basic/clip_player.h"
#include "midi/midi_port.h"
#include "output_link.h"
#include "synth_core.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

class FluidSoundOutput final : public QObject, public MidiPort, public ClipPlayer {
    Q_OBJECT
public:
    static constexpr int WatchIntervalMs = 100;

    // Without a device, FluidSynth's drivers (FluidAudioDevice).
    explicit FluidSoundOutput(std::unique_ptr<AudioDevice> device = {},
                              OutputLink::Timing timing = {}, QObject *parent = nullptr);
    ~FluidSoundOutput() override;

    // A device is open or being opened.
    bool outputAvailable() const { return m_link && m_link->wanted(); }
    // Nothing open, opening or closing.
    bool deviceSettled() const { return !m_link || m_link->settled(); }
    bool deviceOpen() const { return m_link && m_link->open(); }
    QString error() const { return m_error; }

    // MidiPort
    int deviceCount() override;
    bool canOpen(int device) override;
    bool openStream(int device, MidiPortListener *listener) override;
    void closeStream() override;
    bool resetOutput() override;
    bool setTimeDivision(int ticksPerQuarter) override;
    bool queueBuffer(const std::vector<MidiStreamRecord> &records) override;
    bool restartStream() override;
    bool stopStream() override;
    void silenceAll() override;

    // ClipPlayer
    void playResourceAsync(const std::string &name) override;
    void playFileAsync(const std::string &path) override;
    void playResourceSync(const std::string &name) override;
    void cutVoice() override;
    // Ends a clip that is playing, and with it any synchronous wait for it.
    void cutClip();

private:
    static void render(void *context, float *left, float *right, int n);
    void renderLocked(float *left, float *right, int n);
    void post(quint64 serial, bool bufferDone);
    void deliver(quint64 serial, bool bufferDone);
    // Returns the generation of the started clip and its length, 0 when nothing plays.
    quint64 startClip(const QByteArray &wav, qint64 *durationMs, bool voice);
    // Asks for the device and keeps the watch running (any thread).
    bool want();
    void watch();

    SynthCore m_core;
    std::unique_ptr<AudioDevice> m_device;
    std::unique_ptr<OutputLink> m_link;
    QTimer m_watch;
    QString m_error;

    std::mutex m_mutex;
    std::condition_variable m_clipChanged;
    ClipChannel m_clip;
    bool m_clipIsVoice = false;
    qint64 m_samplePos = 0;
    MidiPortListener *m_listener = nullptr;
    bool m_open = false;
    bool m_running = false;
    std::vector<MidiStreamRecord> m_queued;
    size_t m_next = 0;
    qint64 m_nextSample = 0;
    quint64 m_serial = 0; // changes whenever a stream is stopped or closed
};
