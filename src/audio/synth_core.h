#pragma once
// The pieces the live output and the offline renderer share: a FluidSynth
// synthesiser with the General MIDI SoundFont, and a one-clip channel.

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

// The system's General MIDI SoundFont: FluidSynth's configured default first,
// then the distribution's default-GM link. Empty when none is installed.
QString findGeneralMidiSoundFont();

// Keeps FluidSynth's log off stderr and counts its errors: a driver thread
// that gives up says so only there.
void installFluidLog();
quint64 fluidErrorCount();

class SynthCore {
public:
    static constexpr double SampleRate = 44100.0;
    // FluidSynth's own gain leaves peaks near -30 dBFS.
    static constexpr double Gain = 1.0;

    SynthCore();
    ~SynthCore();
    SynthCore(const SynthCore &) = delete;
    SynthCore &operator=(const SynthCore &) = delete;

    bool ok() const { return m_fontId >= 0; }
    QString error() const { return m_error; }
    fluid_settings_t *settings() const { return m_settings; }
    fluid_synth_t *synth() const { return m_synth; }

    // One short message (status | data1 << 8 | data2 << 16).
    void send(quint32 message);
    void allNotesOff();
    // Sustain pedal up and all notes off on every channel: nothing rings on.
    void silence();
    int activeVoices() const;
    // Overwrites left and right with n rendered frames.
    void render(float *left, float *right, int n);

private:
    fluid_settings_t *m_settings = nullptr;
    fluid_synth_t *m_synth = nullptr;
    int m_fontId = -1;
    QString m_error;
};

using ClipSamples = std::shared_ptr<const std::vector<float>>;

// One playback channel: starting a clip cuts the one playing. Not locked; the
// owner serialises access.
class ClipChannel {
public:
    void start(ClipSamples samples) {
        m_samples = std::move(samples);
        m_pos = 0;
        ++m_generation;
    }
    void cut() {
        m_samples.reset();
        ++m_generation;
    }
    bool active() const { return m_samples && m_pos < m_samples->size(); }
    quint64 generation() const { return m_generation; }
    void mix(float *left, float *right, int n);

private:
    ClipSamples m_samples;
    size_t m_pos = 0;
    quint64 m_generation = 0;
};
