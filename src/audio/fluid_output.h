#pragma once
// Live sound through FluidSynth's default audio driver: the MIDI port the note
// generator plays on and the one-channel clip player, mixed into one output.
// Stream records are played from the audio callback at 10 ms per tick; the
// stream notifications are posted to the thread that created this object.
// Without an audio server the driver cannot start: no device, nothing opens,
// clips return at once.

#include "basic/clip_player.h"
#include "midi/midi_port.h"
#include "synth_core.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

class FluidSoundOutput final : public QObject, public MidiPort, public ClipPlayer {
    Q_OBJECT
public:
    explicit FluidSoundOutput(QObject *parent = nullptr);
    ~FluidSoundOutput() override;

    bool outputAvailable() const { return m_driver != nullptr; }
    QString error() const { return m_error; }

    // MidiPort
    int deviceCount() override { return outputAvailable() ? 1 : 0; }
    bool canOpen(int device) override;
    bool openStream(int device, MidiPortListener *listener) override;
    void closeStream() override;
    bool resetOutput() override;
    bool setTimeDivision(int ticksPerQuarter) override;
    bool queueBuffer(const std::vector<MidiStreamRecord> &records) override;
    bool restartStream() override;
    bool stopStream() override;

    // ClipPlayer
    void playResourceAsync(const QString &name) override;
    void playFileAsync(const QString &path) override;
    void playResourceSync(const QString &name) override;
    // Ends a clip that is playing, and with it any synchronous wait for it.
    void cutClip();

private:
    static int audioCallback(void *data, int len, int nfx, float *fx[], int nout, float *out[]);
    void renderLocked(float *left, float *right, int n);
    void post(quint64 serial, bool bufferDone);
    void deliver(quint64 serial, bool bufferDone);
    // Returns the generation of the started clip and its length, 0 when nothing plays.
    quint64 startClip(const QByteArray &wav, qint64 *durationMs);

    SynthCore m_core;
    fluid_audio_driver_t *m_driver = nullptr;
    QString m_error;

    std::mutex m_mutex;
    std::condition_variable m_clipChanged;
    ClipChannel m_clip;
    qint64 m_samplePos = 0;
    MidiPortListener *m_listener = nullptr;
    bool m_open = false;
    bool m_running = false;
    std::vector<MidiStreamRecord> m_queued;
    size_t m_next = 0;
    qint64 m_nextSample = 0;
    quint64 m_serial = 0; // changes whenever a stream is stopped or closed
};
