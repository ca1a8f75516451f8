#pragma once
// The palette's icons as the drawing library sees them: which part each icon
// shows, dressed in which state, and the part of its body that reads best at
// icon size. A front end draws the list, crops it and scales it to the icon.

#include "base/geometry.h"
#include "circuit/parts.h"
#include "draw/draw_list.h"

namespace draw {

constexpr int PaletteIconSize = 38;

struct PaletteIconPicture {
    int width = 0, height = 0; // the part's body
    Rect crop;                 // body coordinates
    DrawList list;             // the dressed part, body's top-left at the origin
};

// The picture behind icon number `icon`; false for a number no palette item
// uses.
bool paletteIconPicture(int icon, PaletteIconPicture &out, const TextMetrics &metrics);

} // namespace draw
