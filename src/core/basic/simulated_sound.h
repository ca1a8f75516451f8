#pragma once
// Clips and the talking clock in simulated time, for the headless runner: no
// thread and no wall clock. Every clip start goes to the event log; a clip
// lasts the length its lookup reports; the speak-time sentence moves on to its
// next clip when advanceTo passes the end of the one before, or at once when
// another clip cuts it (one channel, as live).

#include "basic/clip_player.h"
#include "basic/talking_clock.h"
#include "midi/sound_event_log.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SimulatedClips final : public ClipPlayer, public TalkingClock {
public:
    using LengthOf = std::function<std::int64_t(const std::string &resourceName)>; // ms
    using TimeOfDay = std::function<ClockTime()>;

    SimulatedClips(SoundEventLog &log, LengthOf lengthOf, TimeOfDay timeOfDay);

    void advanceTo(std::int64_t timeMs);
    std::int64_t now() const { return m_now; }

    void playResourceAsync(const std::string &name) override;
    void playFileAsync(const std::string &path) override;
    void playResourceSync(const std::string &name) override { playResourceAsync(name); }

    void start() override;
    bool running() const override { return m_running; }

private:
    void startSentenceClip();

    SoundEventLog &m_log;
    LengthOf m_lengthOf;
    TimeOfDay m_timeOfDay;
    std::int64_t m_now = 0;
    bool m_running = false;
    std::vector<std::string> m_sentence;
    std::size_t m_index = 0;
    std::int64_t m_clipEnd = 0;
};
