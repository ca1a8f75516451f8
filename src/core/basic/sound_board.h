#pragma once
// The sound statements' services on real back ends: PLAY through the note
// generator, the voice statement through the clip player, the speak-time
// statement through the talking clock.

#include "basic/clip_player.h"
#include "basic/sound_services.h"
#include "basic/talking_clock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class NoteGenerator;

// Whether the optional voice file for a number in 300..393 (WAV/300.WAV ..
// WAV/393.WAV beside the executable) is there, and the name the clip player
// plays it by; nothing when it is missing. Asked at every voice statement, so
// a file added during a lesson is heard at once.
using VoiceFileLookup = std::function<std::optional<std::string>(int number)>;

// The clip a voice number plays: a resource name, a voice file or nothing.
struct VoiceClip {
    enum Kind { None, Resource, File };
    Kind kind = None;
    std::string name;
    friend bool operator==(const VoiceClip &, const VoiceClip &) = default;
};
VoiceClip voiceClipFor(int number, const VoiceFileLookup &voiceFiles);

class SoundBoard final : public SoundServices {
public:
    using WallClock = std::function<std::int64_t()>; // milliseconds, monotonic

    SoundBoard(NoteGenerator &midi, ClipPlayer &clips, TalkingClock &clock,
               VoiceFileLookup voiceFiles);
    // With a wall clock a tune lasts its score's length even when no output
    // plays it (no sound server, a device lost on the way), so a program
    // waits at PLAY as it does with sound; without one (simulated time, where
    // the port always plays) the generator alone decides.
    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

    bool playString(const std::string &score) override;
    bool isPlaying() override;
    void playVoice(int number) override;
    void startTalkingClock() override;
    bool talkingClockRunning() override;
    void silence() override;
    void prepare() override;

private:
    NoteGenerator &m_midi;
    ClipPlayer &m_clips;
    TalkingClock &m_clock;
    VoiceFileLookup m_voiceFiles;
    WallClock m_wallClock;
    std::int64_t m_tuneEndMs = -1; // when the last tune's score ends, or -1
};
