#pragma once
// Dot images for showing the LCD and the seven-segment displays outside a run
// (gallery, palette icons): a handful of 5 by 8 glyphs and the digit segments.

#include <QtGlobal>

namespace render {

// Fills a 32-cell dot image (layout as lcdDotImage) with two lines of text;
// characters without a glyph show blank. cursorCell >= 0 underlines that cell.
void fillSampleLcdDots(quint8 *dots, const char *line1, const char *line2, int cursorCell);

// Segments a..g (bit 0 = a) of a hexadecimal digit.
quint8 digitSegments(int digit);

} // namespace render
