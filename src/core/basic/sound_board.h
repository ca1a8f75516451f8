#pragma once
// The sound statements' services on real back ends: PLAY through the note
// generator, the voice statement through the clip player, the speak-time
// statement through the talking clock.

#include "basic/clip_player.h"
#include "basic/sound_services.h"
#include "basic/talking_clock.h"

#include <functional>

class NoteGenerator;

// The clip a voice number plays: a resource name, a file path (WAV/300.WAV ..
// WAV/393.WAV beside the executable) or nothing.
struct VoiceClip {
    enum Kind { None, Resource, File };
    Kind kind = None;
    QString name;
    friend bool operator==(const VoiceClip &, const VoiceClip &) = default;
};
VoiceClip voiceClipFor(int number, const QString &executableDir);

class SoundBoard final : public SoundServices {
public:
    using WallClock = std::function<qint64()>; // milliseconds, monotonic

    // executableDir is the folder the optional voice files are looked up in.
    SoundBoard(NoteGenerator &midi, ClipPlayer &clips, TalkingClock &clock, QString executableDir);
    // With a wall clock a tune lasts its score's length even when no output
    // plays it (no sound server, a device lost on the way), so a program
    // waits at PLAY as it does with sound; without one (simulated time, where
    // the port always plays) the generator alone decides.
    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

    bool playString(const QString &score) override;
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
    QString m_executableDir;
    WallClock m_wallClock;
    qint64 m_tuneEndMs = -1; // when the last tune's score ends, or -1
};
