#pragma once
// TalkingClockWorker: speaks the time on a worker thread, one sentence at a time.
// The thread reads the time of day and plays clips synchronously; it shares
// nothing with the simulation but the running flag.

#include "basic/clip_player.h"
#include "basic/talking_clock.h"

#include <QTime>

#include <atomic>
#include <functional>
#include <thread>

class TalkingClockWorker final : public TalkingClock {
public:
    using TimeSource = std::function<QTime()>;
    // timeOfDay is called on the worker thread; the default is the local time.
    explicit TalkingClockWorker(ClipPlayer &player, TimeSource timeOfDay = {});
    // Waits for a sentence being spoken; cut its clips first to make that quick.
    ~TalkingClockWorker() override;

    void start() override;
    bool running() const override { return m_running.load(); }
    // Blocks until no sentence is being spoken (for tests and shutdown).
    void wait();

private:
    void speakTime();

    ClipPlayer &m_player;
    TimeSource m_timeOfDay;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
