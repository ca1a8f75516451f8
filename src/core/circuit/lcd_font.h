#pragma once
// The LCD's built-in character generator: 256 glyphs of 8 rows x 5 dots, one
// byte per dot (1 on, 0 off), rows top first, dots left first. Generated at build
// time from resources/lcd/hd44780-a00-5x8.txt.

#include <array>
#include <cstdint>

constexpr int LcdGlyphRows = 8;
constexpr int LcdGlyphCols = 5;
constexpr int LcdGlyphBytes = LcdGlyphRows * LcdGlyphCols;
constexpr int LcdFontBytes = 256 * LcdGlyphBytes;

extern const std::array<std::uint8_t, LcdFontBytes> LcdBuiltinFont;
