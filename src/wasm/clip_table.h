#pragma once
// Every speech clip's playing time, read from the clips' headers when the build
// speaks them, so the node runner times a clip without carrying the sounds.

#include <cstddef>
#include <cstdint>

struct ClipLength {
    const char *resourceName; // "M_07WAV"
    std::int64_t ms;
};

extern const ClipLength clipLengths[];
extern const std::size_t clipLengthCount;
