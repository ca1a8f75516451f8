#include "wav_clip.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qsizetype dataOffset = -1;
    qsizetype dataSize = 0;
};

quint32 le32(const char *p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 le16(const char *p) {
    return qFromLittleEndian<quint16>(p);
}

bool readFormat(const QByteArray &d, Format &f) {
    if (d.size() < 12 || !d.startsWith("RIFF") || d.mid(8, 4) != "WAVE") return false;
    qsizetype pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= d.size()) {
        const QByteArray id = d.mid(pos, 4);
        const qint64 size = le32(d.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= d.size()) {
            if (le16(d.constData() + body) != 1) return false; // PCM only
            f.channels = le16(d.constData() + body + 2);
            f.rate = int(le32(d.constData() + body + 4));
            f.bits = le16(d.constData() + body + 14);
            haveFmt = true;
        } else if (id == "data") {
            f.dataOffset = body;
            // A streamed header may claim more than the file holds.
            f.dataSize = qsizetype(std::min<qint64>(size, d.size() - body));
            break;
        }
        pos = body + size + (size & 1);
    }
    return haveFmt && f.dataOffset >= 0 && f.channels >= 1 && f.channels <= 2 && f.rate > 0 &&
           f.rate <= 384000 && (f.bits == 8 || f.bits == 16);
}

} // namespace

WavClip parseWav(const QByteArray &data) {
    WavClip clip;
    Format f;
    if (!readFormat(data, f)) return clip;
    const int frameBytes = f.channels * f.bits / 8;
    const qsizetype frames = f.dataSize / frameBytes;
    clip.sampleRate = f.rate;
    clip.samples.resize(size_t(frames));
    const char *p = data.constData() + f.dataOffset;
    for (qsizetype i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < f.channels; ++c) {
            const char *s = p + i * frameBytes + c * (f.bits / 8);
            sum += f.bits == 16 ? float(qint16(le16(s))) / 32768.0f
                                : (float(quint8(*s)) - 128.0f) / 128.0f;
        }
        clip.samples[size_t(i)] = sum / float(f.channels);
    }
    return clip;
}

qint64 wavHeaderDurationMs(const QByteArray &data) {
    Format f;
    if (!readFormat(data, f)) return -1;
    const qint64 frames = f.dataSize / (f.channels * f.bits / 8);
    return frames * 1000 / f.rate;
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
    if (clip.sampleRate <= 0 || clip.samples.empty() || rate <= 0) return out;
    const double step = double(clip.sampleRate) / rate;
    const size_t n = size_t(double(clip.samples.size()) / step);
    out->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = i * step;
        const size_t i0 = size_t(x);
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
        for (float v : {left[i], right[i]})
            put16(quint16(qint16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
    return out;
}

bool writeStereoWav(const QString &path, int rate, const std::vector<float> &left,
                    const std::vector<float> &right, QString *error) {
    const QByteArray out = encodeStereoWav(rate, left, right);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}
