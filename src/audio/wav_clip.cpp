/*
 * Decodes wave data to mono floats, resamples them, and encodes stereo floats back to a 16-bit
 * wave image. On the reading side a failure shows as empty data or an empty clip, which
 * resampleClip() turns into an empty sample list. Writing builds the whole image in memory before
 * the file is opened.
 */
#include "wav_clip.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {
quint16 le16(const char *p) {
    return qFromLittleEndian<quint16>(p);
}
} // namespace

WavClip parseWav(const QByteArray &data) {
    WavClip clip;
    WavFormat f;
    if (!readWavFormat(std::string_view(data.constData(), size_t(data.size())), &f)) return clip;
    const int frameBytes = f.channels * f.bits / 8;
    // Integer division drops an incomplete last frame: 16-bit stereo has 4 bytes per frame, so
    // 1002 bytes give 250 frames.
    const qsizetype frames = qsizetype(f.dataSize / frameBytes);
    clip.sampleRate = f.rate;
    clip.samples.resize(size_t(frames));
    const char *p = data.constData() + f.dataOffset;
    for (qsizetype i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < f.channels; ++c) {
            const char *s = p + i * frameBytes + c * (f.bits / 8);
            // 16-bit samples are signed, 8-bit ones unsigned around 128: byte 0 becomes -1, 128
            // becomes 0.
            sum += f.bits == 16 ? float(qint16(le16(s))) / 32768.0f
                                : (float(quint8(*s)) - 128.0f) / 128.0f;
        }
        // The average rather than the sum keeps stereo within -1..1.
        clip.samples[size_t(i)] = sum / float(f.channels);
    }
    return clip;
}

QByteArray readClipResource(const QString &name) {
    // Resource names are ours; nothing from outside reaches this path.
    QFile f(QStringLiteral(":/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readClipFile(const QString &path) {
    QFile f(path);
    // Voice files are a few seconds; refuse anything absurdly large.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024) return {};
    return f.readAll();
}

std::shared_ptr<const std::vector<float>> resampleClip(const WavClip &clip, int rate) {
    auto out = std::make_shared<std::vector<float>>();
    // The result is empty but not null, so callers may dereference it unchecked.
    if (clip.sampleRate <= 0 || clip.samples.empty() || rate <= 0) return out;
    // Source samples per output sample: 22050 Hz to 44100 Hz gives 0.5, so 1000 samples become
    // 2000.
    const double step = double(clip.sampleRate) / rate;
    const size_t n = size_t(double(clip.samples.size()) / step);
    out->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = i * step;
        const size_t i0 = size_t(x);
        // The last sample has no successor and is blended with itself.
        const size_t i1 = std::min(i0 + 1, clip.samples.size() - 1);
        const float t = float(x - double(i0));
        (*out)[i] = clip.samples[i0] * (1 - t) + clip.samples[i1] * t;
    }
    return out;
}

QByteArray encodeStereoWav(int rate, const std::vector<float> &left,
                           const std::vector<float> &right) {
    const size_t frames = std::min(left.size(), right.size());
    const quint32 dataBytes = quint32(frames * 4);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
    put32(36 + dataBytes);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(quint32(rate));
    put32(quint32(rate) * 4);
    put16(4);
    put16(16);
    out.append("data");
    put32(dataBytes);
    for (size_t i = 0; i < frames; ++i) {
        // Left goes before right. Clamping precedes scaling, so 1.5 becomes 32767 instead of
        // wrapping to a negative value.
        for (float v : {left[i], right[i]})
            put16(quint16(qint16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
    return out;
}

bool writeStereoWav(const QString &path, int rate, const std::vector<float> &left,
                    const std::vector<float> &right, QString *error) {
    const QByteArray out = encodeStereoWav(rate, left, right);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a short write
    // leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}
