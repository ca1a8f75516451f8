#pragma once
// Every palette part placed once, in rows flowing across a 1280-wide canvas as
// a full circuit would be laid out; the lower rows lie below a 1280x800 view.

#include "circuit/circuit.h"

#include <algorithm>
#include <vector>

inline std::vector<Part *> placeFullPalette(Circuit &c) {
    std::vector<Part *> parts;
    int x = 10, y = 10, rowHeight = 0;
    for (int s = 0; s < PaletteSlotCount; ++s) {
        Part *p = c.paletteItemClick(s);
        const QRect r = p->Body->BoundsRect();
        if (x + r.width() > 1270) {
            x = 10;
            y += rowHeight + 20;
            rowHeight = 0;
        }
        c.movePartTo(p->Body, x, y);
        x += r.width() + 20;
        rowHeight = std::max(rowHeight, r.height());
        parts.push_back(p);
    }
    return parts;
}
