#pragma once
// Renders what a run played (MIDI messages and clips, each with its start time)
// through FluidSynth into memory or a WAV file, far faster than real time and
// without an audio device. Clips share one channel as they do live: a clip
// cuts the one playing.

#include "midi/sound_event_log.h"

#include <QString>

#include <vector>

struct RenderedAudio {
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

class OfflineRenderer {
public:
    // Whether the synthesiser and its SoundFont loaded; error() tells why not.
    bool ok() const;
    QString error() const;

    // Renders until the last message and the last clip are done, plus tailMs
    // for the release of the last notes.
    RenderedAudio render(const std::vector<SoundEvent> &events, qint64 tailMs = 1000) const;
    // The same into a 16-bit stereo WAV file; false with a message on failure
    // (the file is then left untouched).
    bool renderToWav(const std::vector<SoundEvent> &events, const QString &path,
                     QString *error = nullptr) const;
};
