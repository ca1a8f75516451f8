#include "basic/play_notes.h"

#include <algorithm>

const char *const NoteNames[23] = {
    "",   "C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5", "F5",
    "G5", "A5", "B5", "C6", "D6", "E6", "F6", "G6", "A6", "B6", "C7",
};

namespace {
int hexValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    return 0;
}
} // namespace

std::string playNotes(std::u32string_view text, int n, int keyOffset) {
    n = std::clamp(n, 0, int(text.size() / 2));
    std::string out;
    out.reserve(n * 12);
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        const int v = hexValue(text[2 * i]);
        const int d = hexValue(text[2 * i + 1]) * 12;
        // KEY keeps the offset in 0..7, so v + offset is 1..22; the clamp only
        // guards registers set some other way.
        const char *name = v == 0 ? "I0" : NoteNames[std::clamp(v + keyOffset, 1, 22)];
        // Every later event starts after the previous note's duration.
        if (i > 0) out += ',' + std::to_string(previous) + ';';
        out += name;
        out += ';' + std::to_string(d);
        previous = d;
    }
    return out;
}
