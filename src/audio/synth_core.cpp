/*
 * Wraps a FluidSynth instance that takes packed MIDI messages and renders float frames, and mixes
 * a clip on top of such frames. Construction goes from settings to synthesiser to SoundFont and
 * stops at the first failure, leaving a message in m_error. The other methods tolerate a missing
 * synthesiser, so a failed core still renders silence.
 */
#include "synth_core.h"

#include <fluidsynth.h>

#include <QFileInfo>

#include <atomic>

namespace {
// Atomic because FluidSynth may log from its own threads while another thread reads the count.
std::atomic<quint64> errorCount{0};
// Without this FluidSynth prints every missing audio server to stderr.
void quietLog(int, const char *, void *) {}
void countingLog(int, const char *, void *) {
    errorCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void installFluidLog() {
    fluid_set_log_function(FLUID_PANIC, countingLog, nullptr);
    fluid_set_log_function(FLUID_ERR, countingLog, nullptr);
    fluid_set_log_function(FLUID_WARN, quietLog, nullptr);
    fluid_set_log_function(FLUID_INFO, quietLog, nullptr);
    fluid_set_log_function(FLUID_DBG, quietLog, nullptr);
}

quint64 fluidErrorCount() {
    return errorCount.load(std::memory_order_relaxed);
}

QString findGeneralMidiSoundFont() {
    QStringList candidates;
    if (fluid_settings_t *s = new_fluid_settings()) {
        char *path = nullptr;
        // The string is a copy made by FluidSynth, so it has to go back through fluid_free.
        if (fluid_settings_dupstr(s, "synth.default-soundfont", &path) == FLUID_OK && path) {
            candidates << QString::fromLocal8Bit(path);
            fluid_free(path);
        }
        delete_fluid_settings(s);
    }
    candidates << QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2")
               << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    for (const QString &c : candidates)
        if (!c.isEmpty() && QFileInfo(c).isFile()) return c;
    return {};
}

SynthCore::SynthCore() {
    installFluidLog();
    m_settings = new_fluid_settings();
    if (!m_settings) {
        m_error = QStringLiteral("FluidSynth settings could not be created");
        return;
    }
    // Set before the synthesiser is created, which takes its sample rate from these settings.
    fluid_settings_setnum(m_settings, "synth.sample-rate", SampleRate);
    fluid_settings_setnum(m_settings, "synth.gain", Gain);
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth) {
        m_error = QStringLiteral("FluidSynth could not be started");
        return;
    }
    const QString font = findGeneralMidiSoundFont();
    if (font.isEmpty()) {
        m_error = QStringLiteral("no General MIDI SoundFont installed");
        return;
    }
    // The final 1 resets the channel programs so that they pick up presets from the new font.
    m_fontId = fluid_synth_sfload(m_synth, QFile::encodeName(font).constData(), 1);
    if (m_fontId < 0) m_error = QStringLiteral("SoundFont %1 could not be loaded").arg(font);
}

SynthCore::~SynthCore() {
    // The synthesiser refers to the settings, so it is deleted first.
    if (m_synth) delete_fluid_synth(m_synth);
    if (m_settings) delete_fluid_settings(m_settings);
}

void SynthCore::send(quint32 message) {
    if (!m_synth) return;
    // For example, 0x643C90 splits into status 0x90, d1 60 and d2 100: note 60 on channel 0 at
    // velocity 100.
    const int status = message & 0xFF;
    const int d1 = (message >> 8) & 0x7F;
    const int d2 = (message >> 16) & 0x7F;
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(m_synth, ch, d1); break;
    case 0x90:
        // In MIDI a note-on with velocity 0 means note-off.
        if (d2 == 0)
            fluid_synth_noteoff(m_synth, ch, d1);
        else
            fluid_synth_noteon(m_synth, ch, d1, d2);
        break;
    case 0xB0: fluid_synth_cc(m_synth, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(m_synth, ch, d1); break;
    // Two 7-bit halves form a 14-bit value, low half first: d1 0 and d2 64 give 8192, the centre
    // position.
    case 0xE0: fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7)); break;
    default: break;
    }
}

void SynthCore::allNotesOff() {
    if (m_synth) fluid_synth_all_notes_off(m_synth, -1);
}

void SynthCore::silence() {
    if (!m_synth) return;
    // Controller 64 is the sustain pedal; while it is held, notes would keep sounding after their
    // note-off.
    for (int ch = 0; ch < 16; ++ch) fluid_synth_cc(m_synth, ch, 64, 0);
    fluid_synth_all_notes_off(m_synth, -1);
}

int SynthCore::activeVoices() const {
    return m_synth ? fluid_synth_get_active_voice_count(m_synth) : 0;
}

void SynthCore::render(float *left, float *right, int n) {
    if (m_synth) {
        // Offset 0 and step 1 for each side write two separate buffers rather than interleaved
        // frames.
        fluid_synth_write_float(m_synth, n, left, 0, 1, right, 0, 1);
    } else {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
}

void ClipChannel::mix(float *left, float *right, int n) {
    if (!m_samples) return;
    const std::vector<float> &s = *m_samples;
    // m_pos carries over between calls, so a clip continues across blocks. Past its end nothing
    // more is added and active() turns false.
    for (int i = 0; i < n && m_pos < s.size(); ++i, ++m_pos) {
        left[i] += s[m_pos];
        right[i] += s[m_pos];
    }
}
