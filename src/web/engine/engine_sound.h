#pragma once
// What the run made audible since the page last asked, for the page to play.
// The run keeps simulated time whether or not anything plays it: the session
// times every tune and clip itself, so the page's sound only follows.

#include "sim/headless_session.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct PageSoundEvent {
    enum Kind { Midi, Clip, NotesOff, Silence };
    std::int64_t timeMs = 0; // simulated time since the engine was made
    Kind kind = Midi;
    std::uint32_t message = 0; // Midi: status | data1 << 8 | data2 << 16
    std::string name;          // Clip: the clip's name ("M_07WAV", "BS_XZWAV")
};

class SoundFeed {
public:
    explicit SoundFeed(HeadlessSession &session);
    ~SoundFeed();
    SoundFeed(const SoundFeed &) = delete;
    SoundFeed &operator=(const SoundFeed &) = delete;

    // Everything played since the last call, in the order it happened; the
    // session's log is emptied, so it only ever holds one frame's sound.
    std::vector<PageSoundEvent> drain();

private:
    struct Reset {
        std::size_t after; // how many log events came before it
        std::int64_t timeMs;
        bool silence;
    };
    HeadlessSession &m_session;
    std::vector<Reset> m_resets;
};

} // namespace web
