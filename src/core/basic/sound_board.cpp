/*
 * Turns the sound statements into calls on the note generator, the clip player and the talking
 * clock, which it refers to but does not own. A voice number becomes a clip through voiceClipFor.
 * With a wall clock set, a tune is also timed by its score, so isPlaying can stay true after the
 * generator has stopped.
 */
#include "basic/sound_board.h"

#include "midi/note_generator.h"

#include <fmt/format.h>

VoiceClip voiceClipFor(int number, const VoiceFileLookup &voiceFiles) {
    if (number >= 0 && number <= 93)
        return {VoiceClip::Resource, fmt::format("M_{:02}WAV", number)};
    // 107 gives F_07WAV; a number in a gap, such as 94 or 200, ends up with no clip.
    if (number >= 100 && number <= 193)
        return {VoiceClip::Resource, fmt::format("F_{:02}WAV", number - 100)};
    // Only the number reaches the lookup, never text of the program.
    if (number >= 300 && number <= 393 && voiceFiles)
        if (std::optional<std::string> name = voiceFiles(number))
            return {VoiceClip::File, std::move(*name)};
    return {};
}

SoundBoard::SoundBoard(NoteGenerator &midi, ClipPlayer &clips, TalkingClock &clock,
                       VoiceFileLookup voiceFiles)
    : m_midi(midi), m_clips(clips), m_clock(clock), m_voiceFiles(std::move(voiceFiles)) {}

bool SoundBoard::playString(const std::string &score) {
    // Set whatever the generator then returns, so a tune it cannot play is still waited for.
    if (m_wallClock) m_tuneEndMs = m_wallClock() + m_midi.scoreLengthMs(score);
    return m_midi.playString(score);
}

bool SoundBoard::isPlaying() {
    if (m_midi.isPlaying()) return true;
    return m_tuneEndMs >= 0 && m_wallClock && m_wallClock() < m_tuneEndMs;
}

void SoundBoard::playVoice(int number) {
    const VoiceClip clip = voiceClipFor(number, m_voiceFiles);
    if (clip.kind == VoiceClip::Resource) m_clips.playResourceAsync(clip.name);
    if (clip.kind == VoiceClip::File) m_clips.playFileAsync(clip.name);
}

void SoundBoard::startTalkingClock() {
    m_clock.start();
}

bool SoundBoard::talkingClockRunning() {
    return m_clock.running();
}

void SoundBoard::prepare() {
    m_midi.midiAvailable(); // asking opens a closed output
}

void SoundBoard::silence() {
    // Without this, isPlaying would go on reporting the rest of the score.
    m_tuneEndMs = -1;
    m_midi.silence();
    m_clips.cutVoice();
}
