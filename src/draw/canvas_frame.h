#pragma once
// One frame of the canvas, composed in the order every front end shows it:
// the background, the wires drawn below objects, each object (its frame, then
// its content), the other wires, and the selection handles on top.

#include "base/geometry.h"
#include "draw/draw_list.h"

#include <functional>

class Canvas;
class CanvasObject;

namespace draw {

// Puts `l` into canvas units for a view scrolled by `scroll` at `zoom`.
void toCanvasUnits(DrawList &l, Point scroll, double zoom);

// Draws an object's own content over `r` (canvas units). `l` holds the frame
// composed so far, in client pixels with no transform open: the drawer either
// appends the content to it, or draws what it holds, clears it and then draws
// the content its own way, in canvas units at the view's scroll and zoom.
using ObjectDrawer = std::function<void(DrawList &l, CanvasObject &o, const Rect &r)>;

struct CanvasFrame {
    // What to draw, in client pixels.
    Rect clientArea;
    // Off for a picture of the diagram (an export).
    bool handles = true;
    // Whether the view has the keyboard: a canvas that hides its selection
    // when it has not shows no handles then.
    bool focused = true;
};

// Appends the part of the canvas under the frame's area to `l`, handing every
// visible object that meets the area to `drawObject`.
void composeCanvas(DrawList &l, const Canvas &canvas, const CanvasFrame &frame,
                   const ObjectDrawer &drawObject);

} // namespace draw
