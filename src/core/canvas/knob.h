#pragma once
// Where a knob lands along its track and what value that gives. Pure arithmetic
// over the track's drawn points, so the rounding and tie rules are tested without
// a canvas.

#include "base/geometry.h"

#include <vector>

struct KnobPlacement {
    bool valid = false; // false for a track without two points or without length
    Point point;        // the chosen point, in the coordinates of the track given
    double value = 0.0; // 0 at the first point, 1 at the last
};

// Slide knob: the nearest point of the polyline to `target`, rounded to whole
// pixels (halves to even). step knob: the nearest of the track's own points.
// Ties go to the lowest segment or point index.
KnobPlacement placeSlideKnob(const std::vector<Point> &track, PointF target);
KnobPlacement placeStepKnob(const std::vector<Point> &track, PointF target);
