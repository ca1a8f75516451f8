#pragma once
// What the sound statements reach: the MIDI note generator, the clip player and
// the talking clock. The simulator holds a null implementation until a back end
// is attached, so PLAY and the speak-time waits end at the next step.

#include <string>

class SoundServices {
public:
    virtual ~SoundServices() = default;
    // Hands a play string (the generator's score syntax) to the note generator.
    virtual bool playString(const std::string &score) { return false; }
    virtual bool isPlaying() { return false; }
    virtual void playVoice(int number) {}
    virtual void startTalkingClock() {}
    virtual bool talkingClockRunning() { return false; }
    // Stop and the end of a run: the tune falls silent and a voice clip is cut;
    // a sentence of the talking clock is left to finish.
    virtual void silence() {}
    // A run starts: an output that takes a moment to open is opened now, so
    // the first note is not late.
    virtual void prepare() {}
};
