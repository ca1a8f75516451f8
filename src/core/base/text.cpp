/*
 * Converts between UTF-8 and code points, trims and splits strings, and parses decimal integers.
 * Reading of UTF-8 goes through one strict decoder, and the functions that walk code points step
 * by the length it reports. Where it finds no valid sequence, counting and conversion step over a
 * single byte, trimming stops and validation fails. Integer parsing has one worker, parseInt64,
 * which the other two parsers wrap with a narrower range or a ban on surrounding blanks. Nothing
 * is kept between calls.
 */
#include "base/text.h"

namespace {
// The length of the valid sequence starting at s[i], 0 when none starts there.
std::size_t sequenceLength(std::string_view s, std::size_t i, char32_t *out) {
    // Plain char may be signed; as unsigned, a byte such as 0xE9 keeps its value in the masks and
    // shifts below.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    std::size_t n = 0;
    // min is the smallest code point that needs this many bytes, so the check at the end can turn
    // away overlong forms: C0 80 decodes to 0, below 0x80.
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The code point is stored only on success, so callers must look at the returned length before
    // using it.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *out = cp;
    return n;
}
} // namespace

std::size_t utf8Length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        char32_t c;
        const std::size_t n = sequenceLength(s, i, &c);
        i += n ? n : 1;
    }
    return count;
}

std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        const std::size_t n = sequenceLength(s, i, &c);
        out.push_back(n ? c : U'\uFFFD');
        i += n ? n : 1;
    }
    return out;
}

void appendUtf8(std::string &out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
    // The lead byte carries the top bits and each later byte six more: U+00E9 becomes C3 A9.
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string toUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        const std::size_t n = sequenceLength(s, i, &c);
        if (!n) return false;
        i += n;
    }
    return true;
}

bool isSpaceChar(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trimmedView(std::string_view s) {
    // Walks whole code points from each end, so a multi-byte space goes too.
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t c;
        const std::size_t n = sequenceLength(s, begin, &c);
        // A broken byte is kept and ends the trimming.
        if (!n || !isSpaceChar(c)) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        char32_t c;
        const std::size_t n = sequenceLength(s, start, &c);
        // The sequence must reach exactly to end; a stray continuation byte after a complete
        // character fails this and stays.
        if (n != end - start || !isSpaceChar(c)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::vector<std::string> splitString(std::string_view s, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        // Empty pieces are kept: "a,,b" split at a comma gives three strings, and an empty input
        // gives one empty string.
        const std::size_t at = s.find(separator, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::string joinStrings(const std::vector<std::string> &parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string toUpperAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// ---- basic, midi

std::optional<std::int64_t> parseInt64(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further.
    std::int64_t v = 0;
    constexpr std::int64_t lowest = INT64_MIN;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const int d = c - '0';
        // v * 10 - d fits only if v is at least this bound, whose division rounds towards zero.
        // With v at -922337203685477580, a digit 8 passes and lands exactly on the lowest value,
        // while 9 raises the bound to -922337203685477579 and is refused.
        if (v < (lowest + d) / 10) return std::nullopt;
        v = v * 10 - d;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so negating it would overflow.
        if (v == lowest) return std::nullopt;
        v = -v;
    }
    return v;
}

std::optional<int> parseInt(std::string_view s) {
    const std::optional<std::int64_t> v = parseInt64(s);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return int(*v);
}

// ---- document, sim
bool parseDigitsInt64(std::string_view s, std::int64_t *out) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // parseInt64 would strip these blanks, so they are refused beforehand.
    if (s.empty() || blank(s.front()) || blank(s.back())) return false;
    const std::optional<std::int64_t> v = parseInt64(s);
    if (v) *out = *v;
    return v.has_value();
}
