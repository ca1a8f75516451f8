#include "basic/play_notes.h"

#include <algorithm>

const char *const NoteNames[23] = {
    "",   "C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5", "F5",
    "G5", "A5", "B5", "C6", "D6", "E6", "F6", "G6", "A6", "B6", "C7",
};

namespace {
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return 0;
}
} // namespace

QString PlayNotes(QStringView text, int n, int keyOffset) {
    n = std::clamp(n, 0, int(text.size() / 2));
    QString out;
    out.reserve(n * 12);
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        const int v = hexValue(text[2 * i]);
        const int d = hexValue(text[2 * i + 1]) * 12;
        // KEY keeps the offset in 0..7, so v + offset is 1..22; the clamp only
        // guards registers set some other way.
        const QLatin1StringView name =
            v == 0 ? QLatin1StringView("I0")
                   : QLatin1StringView(NoteNames[std::clamp(v + keyOffset, 1, 22)]);
        // Every later event starts after the previous note's duration.
        if (i > 0) out += u',' + QString::number(previous) + u';';
        out += name + u';' + QString::number(d);
        previous = d;
    }
    return out;
}
