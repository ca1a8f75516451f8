#include "basic/sound_board.h"

#include "midi/note_generator.h"

#include <QDir>
#include <QFileInfo>

VoiceClip voiceClipFor(int number, const QString &executableDir) {
    if (number >= 0 && number <= 93)
        return {VoiceClip::Resource,
                QStringLiteral("M_%1WAV").arg(number, 2, 10, QLatin1Char('0'))};
    if (number >= 100 && number <= 193)
        return {VoiceClip::Resource,
                QStringLiteral("F_%1WAV").arg(number - 100, 2, 10, QLatin1Char('0'))};
    if (number >= 300 && number <= 393) {
        // Only the number reaches the path.
        const QString path = QDir(executableDir).filePath(QStringLiteral("WAV/%1.WAV").arg(number));
        if (QFileInfo(path).isFile()) return {VoiceClip::File, path};
    }
    return {};
}

SoundBoard::SoundBoard(NoteGenerator &midi, ClipPlayer &clips, TalkingClock &clock,
                       QString executableDir)
    : m_midi(midi), m_clips(clips), m_clock(clock), m_executableDir(std::move(executableDir)) {}

bool SoundBoard::playString(const QString &score) {
    if (m_wallClock) m_tuneEndMs = m_wallClock() + m_midi.ScoreLengthMs(score);
    return m_midi.PlayString(score);
}

bool SoundBoard::isPlaying() {
    if (m_midi.IsPlaying()) return true;
    return m_tuneEndMs >= 0 && m_wallClock && m_wallClock() < m_tuneEndMs;
}

void SoundBoard::playVoice(int number) {
    const VoiceClip clip = voiceClipFor(number, m_executableDir);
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
    m_midi.MidiAvailable(); // asking opens a closed output
}

void SoundBoard::silence() {
    m_tuneEndMs = -1;
    m_midi.Silence();
    m_clips.cutVoice();
}
