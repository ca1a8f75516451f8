#pragma once
// What every part class looks like, from its state: the one place a part's
// picture is defined. Each list is drawn with the body's top-left corner at the
// origin, in canvas units.

#include "circuit/parts.h"
#include "draw/draw_list.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace draw {

constexpr int LcdCells = 32;
constexpr int LcdCellBytes = 8 * 5;
constexpr int LcdDotBytes = LcdCells * LcdCellBytes;

// The 32 cells' dots, cell by cell, row-major with the top row and left dot
// first: 0 dot off, 1 dot on, 2 nothing shown. The controller starts it in
// the power-on look: line 1 all dots off, line 2 not shown.
const std::uint8_t *lcdDotImage(const LcdModule &lcd);

// The part's picture. A potentiometer's wiper is drawn at its knob's height.
void drawPart(DrawList &l, const Part &part, const TextMetrics &metrics);

// The LCD drawn from an explicit dot image (layout as lcdDotImage).
void drawLcdDots(DrawList &l, const std::uint8_t *dots);

// Everything drawPart reads from the part, as bytes: two parts with equal keys
// have equal pictures, so a kept list stays right while the key does.
std::string drawnState(const Part &part);

// Lists kept per part, rebuilt only when the part's drawn state changed.
class PartPictures {
public:
    const DrawList &of(const Part &part, const TextMetrics &metrics);
    // Lets go of the lists of parts no longer drawn.
    void forget(const Part *part);
    void clear();
    std::size_t size() const { return m_entries.size(); }
    // How many lists have been built, for tests and benchmarks.
    long builds() const { return m_builds; }

private:
    struct Entry {
        std::string key;
        DrawList list;
    };
    std::unordered_map<const Part *, Entry> m_entries;
    long m_builds = 0;
};

} // namespace draw
