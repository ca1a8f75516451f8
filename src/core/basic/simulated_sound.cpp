#include "basic/simulated_sound.h"

#include <algorithm>

SimulatedClips::SimulatedClips(SoundEventLog &log, LengthOf lengthOf, TimeOfDay timeOfDay)
    : m_log(log), m_lengthOf(std::move(lengthOf)), m_timeOfDay(std::move(timeOfDay)) {}

void SimulatedClips::advanceTo(std::int64_t timeMs) {
    while (m_running && m_clipEnd <= timeMs) {
        m_now = std::max(m_now, m_clipEnd);
        if (++m_index >= m_sentence.size()) {
            m_running = false;
            break;
        }
        startSentenceClip();
    }
    m_now = std::max(m_now, timeMs);
}

void SimulatedClips::playResourceAsync(const std::string &name) {
    m_log.clip(m_now, name);
    if (m_running) m_clipEnd = m_now; // the sentence's clip is cut; it goes on with the next
}

void SimulatedClips::playFileAsync(const std::string &path) {
    m_log.file(m_now, path);
    if (m_running) m_clipEnd = m_now;
}

void SimulatedClips::start() {
    if (m_running) return;
    m_sentence = talkingClockClips(m_timeOfDay ? m_timeOfDay() : ClockTime(0, 0));
    m_index = 0;
    m_running = true;
    startSentenceClip();
}

void SimulatedClips::startSentenceClip() {
    const std::string name = timeClipResource(m_sentence[m_index]);
    m_log.clip(m_now, name);
    // A clip of unknown or zero length still takes a millisecond, so the
    // sentence can never finish inside the tick that started it.
    m_clipEnd = m_now + std::max<std::int64_t>(1, m_lengthOf ? m_lengthOf(name) : 0);
}
