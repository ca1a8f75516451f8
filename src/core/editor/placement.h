#pragma once
// Where a new part goes: not on top of another part, and inside the part of the
// canvas the user sees, so a click on the palette shows its result at once.

#include "circuit/circuit.h"

#include <vector>

// The rectangle a part takes on the canvas: its body and every pin.
Rect partFootprint(const Part *part);

// The top-left corner for a footprint of `size` inside `visible` (canvas
// coordinates) that keeps `gap` from every rectangle of `taken`, searched
// row by row from the top-left. When none is free, the top-left of
// `visible` itself, so the part is at least in sight.
Point findFreeSpot(const std::vector<Rect> &taken, Size size, const Rect &visible, int gap = 10);

// Both place a new part and then nudge it so that none of its pins lies on a
// wire or on another part's pin, where it would look connected.
// Moves the newly placed `part` to the first free spot of `visible`.
void placeWhereFree(Circuit &circuit, Part *part, const Rect &visible);
// Moves `part` so that its body is centred on `canvasPoint`, kept inside the
// canvas's positive quadrant.
void placeCentredAt(Circuit &circuit, Part *part, Point canvasPoint);
