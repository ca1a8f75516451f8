/*
 * Records painter calls as a flat run of 32-bit words, each command an opcode followed by its
 * operands, with texts and picture names kept in a separate table and referred to by index. The
 * commands carry no length of their own, so append uses operandCount to step from one to the next
 * and shift the string indices of the copied part. A change to what a recording method pushes
 * therefore has to be matched in operandCount, in stringOperand if a string moves, and in the
 * front ends that read encode's output.
 */
#include "draw_list.h"

#include "base/float_bits.h"

#include <cstring>

namespace draw {

// Keeps the bit pattern rather than the numeric value: 1.0f is stored as 0x3F800000, not as 1.
std::int32_t floatWord(float v) {
    return std::int32_t(bitsOf(v));
}

float wordFloat(std::int32_t w) {
    return floatOf(std::uint32_t(w));
}

void doubleWords(double v, std::int32_t *low, std::int32_t *high) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    *low = std::int32_t(std::uint32_t(bits));
    *high = std::int32_t(std::uint32_t(bits >> 32));
}

double wordsDouble(std::int32_t low, std::int32_t high) {
    // Each half goes through uint32_t before it is widened. A low word with its top bit set is
    // negative as an int32_t, and widening it directly would fill the high half with ones.
    const std::uint64_t bits =
        std::uint64_t(std::uint32_t(low)) | std::uint64_t(std::uint32_t(high)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The kind is stored as a double in front of its coordinates, so one vector holds the whole path.
// Elements differ in length (3 values for a move or line, 7 for a cubic), which is why they are
// counted separately.
void Path::moveTo(DPoint p) {
    m_data.insert(m_data.end(), {0, p.x, p.y});
    ++m_elements;
}

void Path::lineTo(DPoint p) {
    m_data.insert(m_data.end(), {1, p.x, p.y});
    ++m_elements;
}

void Path::cubicTo(DPoint c1, DPoint c2, DPoint end) {
    m_data.insert(m_data.end(), {2, c1.x, c1.y, c2.x, c2.y, end.x, end.y});
    ++m_elements;
}

void DrawList::f(float v) {
    m_words.push_back(floatWord(v));
}

void DrawList::d(double v) {
    std::int32_t low, high;
    doubleWords(v, &low, &high);
    m_words.insert(m_words.end(), {low, high});
}

// Equal strings are not merged; each call adds an entry. An index stays valid until clear because
// entries are only added at the end.
std::int32_t DrawList::str(std::string_view s) {
    m_strings.emplace_back(s);
    return std::int32_t(m_strings.size() - 1);
}

void DrawList::setPen(const Pen &p) {
    op(Op::Pen);
    i(std::int32_t(p.colour));
    f(p.width);
    i(std::int32_t(p.style));
    i(std::int32_t(p.cap));
    i(std::int32_t(p.join));
    i(p.cosmetic ? 1 : 0);
}

void DrawList::setBrush(Colour c) {
    op(Op::Brush);
    i(std::int32_t(c));
}

void DrawList::setAntialiasing(bool on) {
    op(Op::Antialias);
    i(on ? 1 : 0);
}

void DrawList::setFont(const Font &font) {
    op(Op::Font);
    i(std::int32_t(font.role));
    i(font.size);
    i(font.bold ? 1 : 0);
}

void DrawList::setClipRect(IRect r) {
    op(Op::ClipRect);
    m_words.insert(m_words.end(), {r.x, r.y, r.w, r.h});
}

void DrawList::setComposition(Composition c) {
    op(Op::Composition);
    i(std::int32_t(c));
}

void DrawList::translate(double dx, double dy) {
    op(Op::Translate);
    d(dx);
    d(dy);
}

void DrawList::rotate(double degrees) {
    op(Op::Rotate);
    d(degrees);
}

void DrawList::scale(double sx, double sy) {
    op(Op::Scale);
    d(sx);
    d(sy);
}

void DrawList::drawLine(int x1, int y1, int x2, int y2) {
    op(Op::Line);
    m_words.insert(m_words.end(), {x1, y1, x2, y2});
}

void DrawList::drawLines(const ILine *lines, int n) {
    op(Op::Lines);
    i(n);
    for (int k = 0; k < n; ++k)
        m_words.insert(m_words.end(), {lines[k].x1, lines[k].y1, lines[k].x2, lines[k].y2});
}

void DrawList::drawPolyline(const IPoint *points, int n) {
    op(Op::Polyline);
    i(n);
    for (int k = 0; k < n; ++k) m_words.insert(m_words.end(), {points[k].x, points[k].y});
}

void DrawList::drawPolygon(const IPoint *points, int n) {
    op(Op::Polygon);
    i(n);
    for (int k = 0; k < n; ++k) m_words.insert(m_words.end(), {points[k].x, points[k].y});
}

void DrawList::drawRect(int x, int y, int w, int h) {
    op(Op::Rect);
    m_words.insert(m_words.end(), {x, y, w, h});
}

void DrawList::fillRect(int x, int y, int w, int h, Colour c) {
    op(Op::FillRect);
    m_words.insert(m_words.end(), {x, y, w, h, std::int32_t(c)});
}

void DrawList::drawEllipse(int x, int y, int w, int h) {
    op(Op::Ellipse);
    m_words.insert(m_words.end(), {x, y, w, h});
}

// Widens the path's values into words: the kind becomes one word and each coordinate two, so a
// move or line takes 5 words and a cubic 13.
void DrawList::drawPath(const Path &path) {
    op(Op::Path);
    i(path.m_elements);
    for (std::size_t k = 0; k < path.m_data.size();) {
        const int kind = int(path.m_data[k++]);
        i(kind);
        const int coords = kind == 2 ? 6 : 2;
        for (int c = 0; c < coords; ++c) d(path.m_data[k++]);
    }
}

void DrawList::drawText(IRect box, int flags, std::string_view text) {
    op(Op::TextBox);
    m_words.insert(m_words.end(), {box.x, box.y, box.w, box.h, flags});
    i(str(text));
}

void DrawList::drawText(int x, int y, std::string_view text) {
    op(Op::TextAt);
    m_words.insert(m_words.end(), {x, y});
    i(str(text));
}

void DrawList::drawPicture(std::string_view name, FRect target) {
    op(Op::Picture);
    i(str(name));
    f(target.x);
    f(target.y);
    f(target.w);
    f(target.h);
}

namespace {

// Operand words after the opcode at `at`, or -1 for an unknown opcode.
int operandCount(const std::int32_t *w, std::size_t at, std::size_t size) {
    switch (Op(w[at])) {
    case Op::Save:
    case Op::Restore:
    case Op::NoBrush: return 0;
    case Op::Brush:
    case Op::Antialias:
    case Op::Composition: return 1;
    case Op::Rotate: return 2;
    case Op::Font:
    case Op::TextAt: return 3;
    case Op::ClipRect:
    case Op::Translate:
    case Op::Scale:
    case Op::Line:
    case Op::Rect:
    case Op::Ellipse: return 4;
    case Op::FillRect:
    case Op::Picture: return 5;
    case Op::Pen:
    case Op::TextBox: return 6;
    case Op::Lines: return at + 1 < size ? 1 + 4 * w[at + 1] : -1;
    case Op::Polyline:
    case Op::Polygon: return at + 1 < size ? 1 + 2 * w[at + 1] : -1;
    case Op::Path: {
        if (at + 1 >= size) return -1;
        std::size_t k = at + 2;
        // The length is found by walking the elements. A move and a cubic at `at` = 0 start with k
        // = 2; the move adds 5 to give 7, the cubic adds 13 to give 20, and the result is 19: the
        // count word plus 5 plus 13.
        for (int e = 0; e < w[at + 1] && k < size; ++e) k += 1 + 2 * (w[k] == 2 ? 6 : 2);
        return int(k - at - 1);
    }
    }
    return -1;
}

// Where in a command the string operand sits, or -1.
int stringOperand(Op o) {
    // Offsets count from the first operand, not the opcode: x, y, w, h and flags precede a
    // TextBox's string, so its offset is 5.
    switch (o) {
    case Op::TextBox: return 5;
    case Op::TextAt: return 2;
    case Op::Picture: return 0;
    default: return -1;
    }
}

} // namespace

void DrawList::append(const DrawList &other) {
    const std::size_t base = m_words.size();
    const std::int32_t firstString = std::int32_t(m_strings.size());
    m_words.insert(m_words.end(), other.m_words.begin(), other.m_words.end());
    m_strings.insert(m_strings.end(), other.m_strings.begin(), other.m_strings.end());
    // With no strings here before, the copied indices already match. Otherwise each is raised by
    // the old table size: with 3 strings here, the other list's index 0 becomes 3.
    if (firstString == 0) return;
    // The appended commands name strings by their index in the other list.
    for (std::size_t at = base; at < m_words.size();) {
        const int n = operandCount(m_words.data(), at, m_words.size());
        // Without a length the next opcode cannot be found, so the walk ends. Every opcode the
        // recording methods push has a case in operandCount.
        if (n < 0) break;
        const int s = stringOperand(Op(m_words[at]));
        if (s >= 0) m_words[at + 1 + s] += firstString;
        at += 1 + n;
    }
}

// Both go together, since the commands' indices mean nothing without their table.
void DrawList::clear() {
    m_words.clear();
    m_strings.clear();
}

std::vector<std::uint32_t> DrawList::encode() const {
    std::vector<std::uint32_t> out;
    std::size_t bytes = 0;
    // Bytes per string: 4 for the length, then the text rounded up to whole words. Five bytes of
    // text take 4 + 8 = 12, or 3 words; an empty string takes only its length word.
    for (const std::string &s : m_strings) bytes += 4 + (s.size() + 3) / 4 * 4;
    out.reserve(4 + m_words.size() + bytes / 4);
    out.insert(out.end(), {EncodingMagic, EncodingVersion, std::uint32_t(m_words.size()),
                           std::uint32_t(m_strings.size())});
    for (std::int32_t w : m_words) out.push_back(std::uint32_t(w));
    for (const std::string &s : m_strings) {
        // The length is the unpadded byte count, which lets a reader tell the text from its
        // padding.
        out.push_back(std::uint32_t(s.size()));
        const std::size_t first = out.size();
        // The new words must start at zero, because the bytes are OR-ed in and the unused ones
        // serve as padding. Going through uint8_t keeps a UTF-8 byte of 0x80 or above from
        // sign-extending over its neighbours.
        out.resize(first + (s.size() + 3) / 4, 0);
        // Little-endian words: byte k of the string is byte k of the run.
        for (std::size_t k = 0; k < s.size(); ++k)
            out[first + k / 4] |= std::uint32_t(std::uint8_t(s[k])) << (8 * (k % 4));
    }
    return out;
}

} // namespace draw
