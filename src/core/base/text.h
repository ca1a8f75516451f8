#pragma once
// Text in the core is UTF-8 in std::string. Where a student sees characters
// (a statement's length, an LCD line, the message pane) they are counted as
// code points, never bytes; these helpers are the one place that knows how.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Code points in `s`; a byte that starts no valid sequence counts as one.
std::size_t utf8Length(std::string_view s);
std::u32string toUtf32(std::string_view s);
std::string toUtf8(std::u32string_view s);
void appendUtf8(std::string &out, char32_t c);
bool isValidUtf8(std::string_view s);

// Unicode white space: ASCII blanks and controls \t..\r, NEL, no-break space,
// the typographic spaces and the ideographic space a Chinese keyboard types.
bool isSpaceChar(char32_t c);
// Without leading and trailing white space (isSpaceChar).
std::string_view trimmedView(std::string_view s);
inline std::string trimmed(std::string_view s) {
    return std::string(trimmedView(s));
}

std::vector<std::string> splitString(std::string_view s, char separator);
std::string joinStrings(const std::vector<std::string> &parts, std::string_view separator);
// ASCII letters only: keywords and identifiers of the program language.
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);

// ---- basic, midi
// A decimal integer with ASCII blanks (space, \t..\r) allowed around it, one
// optional sign and ASCII digits only. Anything else, or a value out of range,
// is no number: full-width digits are folded before the program is read, so
// they never reach here as digits.
std::optional<int> parseInt(std::string_view s);
std::optional<std::int64_t> parseInt64(std::string_view s);

// ---- document, sim
// A decimal integer: an optional sign, then digits only (no blanks); false
// (and `out` untouched) when it is not one or does not fit 64 bits.
bool parseDigitsInt64(std::string_view text, std::int64_t *out);
