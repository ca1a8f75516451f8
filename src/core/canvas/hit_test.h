#pragma once
// What lies under the pointer. The hit test answers in the terms the editor's
// handlers test against (a 16-bit code plus the object and connection hit), and
// the line geometry here is the same one the view strokes, so what is drawn is
// what is hit.

#include "canvas/canvas.h"

#include <cstdint>
#include <vector>

enum HitCodeBit : std::uint16_t {
    HitNowhere = 0x0001,
    HitNearObject = 0x0002,
    HitOnObject = 0x0004,
    HitOnLine = 0x0008,
    HitOnLabel = 0x0010,
    HitOnSourceArrow = 0x0020,
    HitOnDestArrow = 0x0040,
    HitOnHandle = 0x0080,
    HitOnKnob = 0x0100,
};

// Bits 3 to 6: some part of a connection.
constexpr std::uint16_t HitConnectionMask = 0x0078;
// Bits 2 to 6: something that a press selects.
constexpr std::uint16_t HitSelectableMask = 0x007C;

struct HitResult {
    std::uint16_t code = HitNowhere;
    CanvasObject *object = nullptr;
    Wire *connection = nullptr;
};

// Runs the hit test at a point in client coordinates. `lineTolerance` is the
// distance in pixels within which a line counts as hit.
HitResult hitTest(const Canvas &canvas, Point client, int lineTolerance);

// The eight selection handles of an object in canvas coordinates: corners and edge
// midpoints, clockwise from the top-left (0 top-left, 1 top, 2 top-right, 3 right,
// 4 bottom-right, 5 bottom, 6 bottom-left, 7 left).
Point handlePoint(const CanvasObject *o, int handle);
// The handle within 2 pixels of the canvas point in x and in y; -1 when none.
int handleAt(const CanvasObject *o, Point canvas);

// One cubic piece of a curved connection.
struct CubicPiece {
    PointF p0, c1, c2, p1;
};
// The smooth curve through the drawn points (a Catmull-Rom spline, as cubic
// pieces); empty when there are fewer than 3 drawn points, which are drawn straight.
std::vector<CubicPiece> curvePieces(const std::vector<Point> &points);

// The line as stroked, canvas coordinates: elbow corners inserted, curves
// flattened. Fewer than two points means nothing is drawn.
std::vector<PointF> strokedLine(const Wire *c);

// Geometry helpers shared with the drags and the knob.
double distanceToSegment(PointF p, PointF a, PointF b);
PointF nearestOnSegment(PointF p, PointF a, PointF b);
