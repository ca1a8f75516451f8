#include "fluid_output.h"

#include "fluid_device.h"
#include "qt_core_types.h"
#include "wav_clip.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace {
constexpr qint64 SamplesPerTick = qint64(SynthCore::SampleRate) / 100; // 10 ms
constexpr int Block = 64;
} // namespace

FluidSoundOutput::FluidSoundOutput(std::unique_ptr<AudioDevice> device, OutputLink::Timing timing,
                                   QObject *parent)
    : QObject(parent), m_device(std::move(device)) {
    m_watch.setInterval(WatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &FluidSoundOutput::watch);
    if (!m_core.ok()) {
        m_error = m_core.error();
        return;
    }
    if (!m_device) m_device = std::make_unique<FluidAudioDevice>();
    m_link = std::make_unique<OutputLink>(*m_device, &FluidSoundOutput::render, this, timing);
}

FluidSoundOutput::~FluidSoundOutput() {
    // The device stops first, so nothing renders or posts from a dying object.
    if (m_link) m_link->shutdown();
    {
        std::lock_guard lock(m_mutex);
        m_clip.cut();
        m_open = m_running = false;
        ++m_serial;
    }
    m_clipChanged.notify_all();
}

void FluidSoundOutput::render(void *context, float *left, float *right, int n) {
    auto *self = static_cast<FluidSoundOutput *>(context);
    self->m_link->pulled();
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
    std::lock_guard lock(self->m_mutex);
    self->renderLocked(left, right, n);
}

bool FluidSoundOutput::want() {
    if (!m_link || !m_link->request()) return false;
    // The watch lives on the owner's thread; a clip asked for on the talking
    // clock's thread starts it there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_watch.isActive()) m_watch.start();
        },
        Qt::AutoConnection);
    return true;
}

void FluidSoundOutput::watch() {
    bool silent;
    {
        std::lock_guard lock(m_mutex);
        silent = !m_running && !m_clip.active() && m_core.activeVoices() == 0;
    }
    if (m_link->poll(silent) == OutputLink::Event::Lost) {
        // Nothing plays any more: a waiting stream ends now, as if played out
        // (its next pass is refused), and a synchronous clip returns.
        MidiPortListener *listener = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_open && m_running) {
                m_running = false;
                ++m_serial;
                listener = m_listener;
            }
            m_clip.cut();
        }
        m_clipChanged.notify_all();
        if (listener) listener->streamBufferDone();
    }
    if (m_link->settled()) m_watch.stop();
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
            left[pos + i] = tmpL[i];
            right[pos + i] = tmpR[i];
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

int FluidSoundOutput::deviceCount() {
    return m_link && m_link->usable() ? 1 : 0;
}

bool FluidSoundOutput::canOpen(int device) {
    return device < 1 && want();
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
    // A lost device takes no further pass.
    if (!outputAvailable()) return false;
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

quint64 FluidSoundOutput::startClip(const QByteArray &wav, qint64 *durationMs, bool voice) {
    *durationMs = 0;
    const WavClip clip = parseWav(wav);
    if (clip.sampleRate <= 0 || !want()) return 0;
    *durationMs = wavHeaderDurationMs(wav);
    ClipSamples samples = resampleClip(clip, int(SynthCore::SampleRate));
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        m_clip.start(std::move(samples));
        m_clipIsVoice = voice;
        generation = m_clip.generation();
    }
    m_clipChanged.notify_all();
    return generation;
}

void FluidSoundOutput::playResourceAsync(const std::string &name) {
    qint64 ms;
    startClip(readClipResource(qtText(name)), &ms, true);
}

void FluidSoundOutput::playFileAsync(const std::string &path) {
    qint64 ms;
    startClip(readClipFile(qtText(path)), &ms, true);
}

void FluidSoundOutput::playResourceSync(const std::string &name) {
    const QByteArray wav = readClipResource(qtText(name));
    qint64 ms = 0;
    quint64 generation = startClip(wav, &ms, false);
    if (generation == 0) {
        // Nothing plays it (no sound server, a device lost on the way), yet
        // the sentence still takes its spoken length: a program waits at the
        // speak-time statement as long as it would with sound, as in the
        // headless runner. A cut still ends the wait.
        if (parseWav(wav).sampleRate <= 0) return;
        ms = wavHeaderDurationMs(wav);
        std::lock_guard lock(m_mutex);
        generation = m_clip.generation();
    }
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

void FluidSoundOutput::cutVoice() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_clipIsVoice) return;
        m_clip.cut();
    }
    m_clipChanged.notify_all();
}

void FluidSoundOutput::silenceAll() {
    std::lock_guard lock(m_mutex);
    m_core.silence();
}
