#pragma once
// The sound statements' services on real back ends: PLAY through the note
// generator, the voice statement through the clip player, the speak-time
// statement through the talking clock.

#include "basic/clip_player.h"
#include "basic/sound_services.h"
#include "basic/talking_clock.h"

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
    // executableDir is the folder the optional voice files are looked up in.
    SoundBoard(NoteGenerator &midi, ClipPlayer &clips, TalkingClock &clock, QString executableDir);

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
};
