#pragma once
// Dot images for showing the LCD and the seven-segment displays outside a run
// (gallery, palette icons): a handful of 5 by 8 glyphs and the digit segments.

#include <cstdint>

namespace draw {

// Fills a 32-cell dot image (layout as lcdDotImage in part_drawing.h) with two lines of text;
// characters without a glyph show blank. cursorCell >= 0 underlines that cell.
void fillSampleLcdDots(std::uint8_t *dots, const char *line1, const char *line2, int cursorCell);

// Segments a..g (bit 0 = a) of a hexadecimal digit.
std::uint8_t digitSegments(int digit);

} // namespace draw
