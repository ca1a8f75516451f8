#include "fluid_output.h"

#include "wav_clip.h"

#include <fluidsynth.h>

#include <QMetaObject>

#include <chrono>
#include <cstring>

namespace {
constexpr qint64 SamplesPerTick = qint64(SynthCore::SampleRate) / 100; // 10 ms
constexpr int Block = 64;
} // namespace

FluidSoundOutput::FluidSoundOutput(QObject *parent) : QObject(parent) {
    if (!m_core.ok()) {
        m_error = m_core.error();
        return;
    }
    // Fails (NULL, no crash) on a machine without a sound server.
    m_driver = new_fluid_audio_driver2(m_core.settings(), &FluidSoundOutput::audioCallback, this);
    if (!m_driver) m_error = QStringLiteral("no audio output");
}

FluidSoundOutput::~FluidSoundOutput() {
    // The callback stops first, so nothing is posted from a dying object.
    if (m_driver) delete_fluid_audio_driver(m_driver);
    m_driver = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_clip.cut();
        m_open = m_running = false;
        ++m_serial;
    }
    m_clipChanged.notify_all();
}

int FluidSoundOutput::audioCallback(void *data, int len, int nfx, float *fx[], int nout,
                                    float *out[]) {
    auto *self = static_cast<FluidSoundOutput *>(data);
    for (int i = 0; i < nfx; ++i)
        if (fx[i]) std::memset(fx[i], 0, sizeof(float) * size_t(len));
    if (nout < 1) return FLUID_OK;
    float *left = out[0];
    float *right = nout > 1 ? out[1] : out[0];
    std::lock_guard lock(self->m_mutex);
    self->renderLocked(left, right, len);
    return FLUID_OK;
}

void FluidSoundOutput::renderLocked(float *left, float *right, int n) {
    for (int pos = 0; pos < n;) {
        while (m_running && m_next < m_queued.size() && m_nextSample <= m_samplePos) {
            const quint32 event = m_queued[m_next].event;
            m_core.send(event & 0xFFFFFF);
            if (event & MEVT_F_CALLBACK) post(m_serial, false);
            if (++m_next < m_queued.size()) {
                m_nextSample += qint64(m_queued[m_next].delta) * SamplesPerTick;
            } else {
                m_running = false;
                post(m_serial, true);
            }
        }
        const int len = std::min(Block, n - pos);
        float tmpL[Block];
        float tmpR[Block];
        m_core.render(tmpL, tmpR, len);
        m_clip.mix(tmpL, tmpR, len);
        for (int i = 0; i < len; ++i) {
            left[pos + i] += tmpL[i];
            if (right != left) right[pos + i] += tmpR[i];
        }
        pos += len;
        m_samplePos += len;
    }
}

void FluidSoundOutput::post(quint64 serial, bool bufferDone) {
    // Events for a destroyed receiver are discarded by Qt.
    QMetaObject::invokeMethod(
        this, [this, serial, bufferDone] { deliver(serial, bufferDone); }, Qt::QueuedConnection);
}

void FluidSoundOutput::deliver(quint64 serial, bool bufferDone) {
    MidiPortListener *listener = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // A stream stopped or closed since the notification was posted is gone.
        if (serial != m_serial || !m_open) return;
        listener = m_listener;
    }
    if (!listener) return;
    if (bufferDone)
        listener->streamBufferDone();
    else
        listener->streamPositionReached();
}

bool FluidSoundOutput::canOpen(int device) {
    return outputAvailable() && device < 1;
}

bool FluidSoundOutput::openStream(int device, MidiPortListener *listener) {
    if (!canOpen(device)) return false;
    std::lock_guard lock(m_mutex);
    if (m_open) return false;
    m_open = true;
    m_running = false;
    m_listener = listener;
    m_queued.clear();
    ++m_serial;
    return true;
}

void FluidSoundOutput::closeStream() {
    std::lock_guard lock(m_mutex);
    m_open = m_running = false;
    m_listener = nullptr;
    m_queued.clear();
    ++m_serial;
}

bool FluidSoundOutput::resetOutput() {
    std::lock_guard lock(m_mutex);
    m_core.allNotesOff();
    return m_open;
}

bool FluidSoundOutput::setTimeDivision(int ticksPerQuarter) {
    // Ticks are fixed at 10 ms: 50 per quarter note at the default tempo.
    return ticksPerQuarter == 50;
}

bool FluidSoundOutput::queueBuffer(const std::vector<MidiStreamRecord> &records) {
    std::lock_guard lock(m_mutex);
    if (!m_open) return false;
    m_queued = records;
    m_next = 0;
    m_running = false;
    return true;
}

bool FluidSoundOutput::restartStream() {
    std::lock_guard lock(m_mutex);
    if (!m_open) return false;
    m_running = true;
    m_nextSample =
        m_samplePos + (m_queued.empty() ? 0 : qint64(m_queued.front().delta) * SamplesPerTick);
    return true;
}

bool FluidSoundOutput::stopStream() {
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_queued.clear();
    m_next = 0;
    m_core.allNotesOff();
    ++m_serial;
    return m_open;
}

quint64 FluidSoundOutput::startClip(const QByteArray &wav, qint64 *durationMs) {
    *durationMs = 0;
    if (!m_driver) return 0;
    const WavClip clip = parseWav(wav);
    if (clip.sampleRate <= 0) return 0;
    *durationMs = wavHeaderDurationMs(wav);
    ClipSamples samples = resampleClip(clip, int(SynthCore::SampleRate));
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        m_clip.start(std::move(samples));
        generation = m_clip.generation();
    }
    m_clipChanged.notify_all();
    return generation;
}

void FluidSoundOutput::playResourceAsync(const QString &name) {
    qint64 ms;
    startClip(readClipResource(name), &ms);
}

void FluidSoundOutput::playFileAsync(const QString &path) {
    qint64 ms;
    startClip(readClipFile(path), &ms);
}

void FluidSoundOutput::playResourceSync(const QString &name) {
    qint64 ms = 0;
    const quint64 generation = startClip(readClipResource(name), &ms);
    if (generation == 0) return;
    // The end comes from the clip's length, not from the output reporting it:
    // a stalled output must not hold the talking clock forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_mutex);
    m_clipChanged.wait_until(lock, deadline, [&] { return m_clip.generation() != generation; });
}

void FluidSoundOutput::cutClip() {
    {
        std::lock_guard lock(m_mutex);
        m_clip.cut();
    }
    m_clipChanged.notify_all();
}
