#include "talking_clock_worker.h"

#include "qt_basic_types.h"

TalkingClockWorker::TalkingClockWorker(ClipPlayer &player, TimeSource timeOfDay)
    : m_player(player), m_timeOfDay(std::move(timeOfDay)) {
    if (!m_timeOfDay) m_timeOfDay = [] { return QTime::currentTime(); };
}

TalkingClockWorker::~TalkingClockWorker() {
    wait();
}

void TalkingClockWorker::start() {
    bool expected = false;
    if (!m_running.compare_exchange_strong(expected, true)) return; // one at a time
    // The previous thread has finished its sentence; collect it before reuse.
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread([this] {
        speakTime();
        m_running.store(false);
    });
}

void TalkingClockWorker::wait() {
    if (m_thread.joinable()) m_thread.join();
}

void TalkingClockWorker::speakTime() {
    m_player.playResourceSync(timeClipResource("XZ"));
    // The time is read after the first word, as the sentence starts with "now".
    const std::vector<std::string> clips = talkingClockClips(coreTime(m_timeOfDay()));
    for (std::size_t i = 1; i < clips.size(); ++i)
        m_player.playResourceSync(timeClipResource(clips[i]));
}
