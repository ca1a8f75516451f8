#pragma once
// Wave clips as the clip player and the offline renderer use them: 8- or 16-bit
// PCM, mono or stereo, read from a resource or a file, turned into mono float
// samples at the output's rate.

#include "base/wav_header.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct WavClip {
    int sampleRate = 0;
    std::vector<float> samples; // mono, -1..1
    qint64 durationMs() const {
        return sampleRate > 0 ? qint64(samples.size()) * 1000 / sampleRate : 0;
    }
};

// Parses a RIFF/WAVE image; an empty clip (sampleRate 0) when it is not one.
WavClip parseWav(const QByteArray &data);
inline qint64 wavHeaderDurationMs(const QByteArray &data) {
    return wavHeaderDurationMs(std::string_view(data.constData(), size_t(data.size())));
}
// A resource clip by its name ("M_07WAV"), or a file by its path.
QByteArray readClipResource(const QString &name);
QByteArray readClipFile(const QString &path);
// Linear resampling; enough for speech clips.
std::shared_ptr<const std::vector<float>> resampleClip(const WavClip &clip, int rate);
// Interleaved stereo 16-bit PCM as a whole RIFF/WAVE image.
QByteArray encodeStereoWav(int rate, const std::vector<float> &left,
                           const std::vector<float> &right);
// The same written to a file; atomic, no half-written file.
bool writeStereoWav(const QString &path, int rate, const std::vector<float> &left,
                    const std::vector<float> &right, QString *error);
