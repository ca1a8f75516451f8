#pragma once
// Where the LCD painter gets its dot image from. The controller owns the
// image; this is the one place that knows where it keeps it.

#include <QtGlobal>

struct LcdModule;

namespace render {

constexpr int LcdCells = 32;
constexpr int LcdCellBytes = 8 * 5;
constexpr int LcdDotBytes = LcdCells * LcdCellBytes;

// The 32 cells' dots, cell by cell, row-major with the top row and left dot
// first: 0 dot off, 1 dot on, 2 nothing shown. The controller starts it in
// the power-on look: line 1 all dots off, line 2 not shown.
const quint8 *lcdDotImage(const LcdModule &lcd);

} // namespace render
