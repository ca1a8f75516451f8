#pragma once
// The canvas's keyboard table, kept as data: which key with which modifier moves,
// resizes or re-selects, and by what one-unit vector. The operations themselves
// live in CanvasInteraction (KeyDown).

#include "base/geometry.h"

// The one-unit vector of a movement key (arrows, and Home, PageUp, PageDown, End
// for the diagonals); (0, 0) for any other key.
Point canvasKeyVector(int key);
