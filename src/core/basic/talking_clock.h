#pragma once
// The speak-time sentence: which time-speaking clips say a time of day, in
// order, as names without the "BS_" prefix and "WAV" suffix (XZ, SHANGWU, 9,
// DIAN, ...). timeClipResource turns a name into its resource name.

#include "basic/clock.h"

#include <string>
#include <vector>

std::vector<std::string> talkingClockClips(const ClockTime &time);
std::string timeClipResource(const std::string &name);

// The talking clock as the sound statements see it: one sentence at a time.
class TalkingClock {
public:
    virtual ~TalkingClock() = default;
    // Starts speaking the current time unless a sentence is still being spoken.
    virtual void start() = 0;
    virtual bool running() const = 0;
};
