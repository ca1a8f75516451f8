/*
 * Walks the chunks of a RIFF/WAVE image up to its data chunk and works out the playing time from
 * the format fields and the data size. The duration relies on readWavFormat having accepted the
 * header, which keeps its divisors above zero.
 */
#include "base/wav_header.h"

#include <algorithm>

namespace {
std::uint32_t le32(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}
std::uint16_t le16(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}
} // namespace

bool readWavFormat(std::string_view d, WavFormat *f) {
    *f = WavFormat();
    const auto size = std::int64_t(d.size());
    if (size < 12 || d.substr(0, 4) != "RIFF" || d.substr(8, 4) != "WAVE") return false;
    std::int64_t pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= size) {
        const std::string_view id = d.substr(std::size_t(pos), 4);
        // Held in 64 bits, so a size near 4 GiB cannot overflow the position sums.
        const std::int64_t chunk = le32(d.data() + pos + 4);
        const std::int64_t body = pos + 8;
        if (id == "fmt " && chunk >= 16 && body + 16 <= size) {
            if (le16(d.data() + body) != 1) return false; // PCM only
            f->channels = le16(d.data() + body + 2);
            f->rate = int(le32(d.data() + body + 4));
            f->bits = le16(d.data() + body + 14);
            haveFmt = true;
        } else if (id == "data") {
            f->dataOffset = body;
            // A streamed header may claim more than the file holds.
            f->dataSize = std::min(chunk, size - body);
            // The walk ends here, so an image whose format chunk follows the data is refused.
            break;
        }
        // Chunks are padded to an even length: a size of 25 advances 26 bytes.
        pos = body + chunk + (chunk & 1);
    }
    return haveFmt && f->dataOffset >= 0 && f->channels >= 1 && f->channels <= 2 && f->rate > 0 &&
           f->rate <= 384000 && (f->bits == 8 || f->bits == 16);
}

std::int64_t wavHeaderDurationMs(std::string_view data) {
    WavFormat f;
    if (!readWavFormat(data, &f)) return -1;
    // 16-bit stereo has 2 * 16 / 8 = 4 bytes a frame; an incomplete last frame is dropped.
    const std::int64_t frames = f.dataSize / (f.channels * f.bits / 8);
    return frames * 1000 / f.rate;
}
