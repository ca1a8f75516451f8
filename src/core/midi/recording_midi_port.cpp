/*
 * Plays a queued MIDI stream against a simulated clock that moves only in advanceTo. A stream is
 * opened, given a buffer, then restarted; from there advanceTo records each due message and calls
 * the listener from inside its loop. The listener may stop, requeue or close the stream during
 * those calls, so the playback state is settled before each one.
 */
#include "midi/recording_midi_port.h"

bool RecordingMidiPort::canOpen(int device) {
    return available && (m_open || device < devices);
}

bool RecordingMidiPort::openStream(int device, MidiPortListener *listener) {
    if (!canOpen(device) || m_open) return false;
    m_open = true;
    m_listener = listener;
    m_running = false;
    m_queued.clear();
    ++opened;
    return true;
}

void RecordingMidiPort::closeStream() {
    if (!m_open) return;
    m_open = false;
    m_running = false;
    m_queued.clear();
    m_listener = nullptr;
    ++closed;
}

bool RecordingMidiPort::resetOutput() {
    if (onReset) onReset(m_nowMs, false);
    return m_open;
}

void RecordingMidiPort::silenceAll() {
    if (onReset) onReset(m_nowMs, true);
}

bool RecordingMidiPort::setTimeDivision(int ticksPerQuarter) {
    // At 500 ms a quarter, 50 ticks make the 10 ms tick that MsPerTick assumes.
    return m_open && ticksPerQuarter == 50;
}

bool RecordingMidiPort::queueBuffer(const std::vector<MidiStreamRecord> &records) {
    if (!m_open || failQueue) return false;
    m_queued = records;
    lastQueued = records;
    m_next = 0;
    m_running = false;
    return true;
}

bool RecordingMidiPort::restartStream() {
    if (!m_open || failRestart) return false;
    m_running = true;
    // The first delta counts from now: deltas 0, 50, 10 restarted at 1000 ms play at 1000, 1500
    // and 1600.
    m_nextMs = m_nowMs + (m_queued.empty() ? 0 : std::int64_t(m_queued.front().delta) * MsPerTick);
    return true;
}

bool RecordingMidiPort::stopStream() {
    m_running = false;
    m_queued.clear();
    m_next = 0;
    return m_open;
}

std::int64_t RecordingMidiPort::streamEndMs() const {
    if (!m_running) return -1;
    std::int64_t t = m_nextMs;
    // m_nextMs already includes the delta of record m_next, so the sum starts one later.
    for (size_t i = m_next + 1; i < m_queued.size(); ++i)
        t += std::int64_t(m_queued[i].delta) * MsPerTick;
    return t;
}

std::int64_t RecordingMidiPort::streamSpanMs() const {
    std::int64_t t = 0;
    for (const MidiStreamRecord &r : m_queued) t += std::int64_t(r.delta) * MsPerTick;
    return t;
}

void RecordingMidiPort::advanceTo(std::int64_t timeMs) {
    bool restartedEmpty = false;
    while (m_running && !restartedEmpty) {
        if (m_next >= m_queued.size()) {
            // Buffer done. A zero-length stream looping forever must not spin
            // inside one call: its next pass waits for the next advance.
            m_running = false;
            // Measured before the callback, which may replace or clear the queue.
            const bool emptySpan = streamSpanMs() == 0;
            if (m_listener) m_listener->streamBufferDone();
            // m_running was cleared above, so true here means the listener restarted the stream.
            restartedEmpty = m_running && emptySpan;
            continue;
        }
        if (m_nextMs > timeMs) break;
        const MidiStreamRecord r = m_queued[m_next];
        m_nowMs = m_nextMs;
        messages.push_back({m_nowMs, r.event & 0xFFFFFF});
        if (log) log->midi(m_nowMs, r.event);
        // The cursor moves before the callback, so a reset made by the listener stands.
        ++m_next;
        if (m_next < m_queued.size()) m_nextMs += std::int64_t(m_queued[m_next].delta) * MsPerTick;
        if ((r.event & MEVT_F_CALLBACK) && m_listener) m_listener->streamPositionReached();
    }
    if (timeMs > m_nowMs) m_nowMs = timeMs;
}
