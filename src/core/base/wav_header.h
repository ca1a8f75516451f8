#pragma once
// The header of a RIFF/WAVE image: enough to know a speech clip's playing time
// without decoding it, so the headless session can time a clip on any front end.

#include <cstdint>
#include <string_view>

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::int64_t dataOffset = -1;
    std::int64_t dataSize = 0; // never more than the image holds
};

// False when `data` is not 8- or 16-bit PCM, mono or stereo, with a data chunk.
bool readWavFormat(std::string_view data, WavFormat *format);
// The playing time from the header alone, -1 when the header is not readable.
std::int64_t wavHeaderDurationMs(std::string_view data);
