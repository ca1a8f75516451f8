/*
 * Decides which object, wire, handle or knob lies at a client point, and supplies the line and
 * handle geometry that answer rests on. hitTest maps the point to canvas units, scans objects and
 * then wires from the end of their lists, settles overlaps between the two, and finally looks at
 * the handles of a lone selected item. Wires are tested against strokedLine, which flattens curves
 * through curvePieces and leaves other styles to routedPoints. Nothing is kept between calls, so a
 * result describes the canvas only as it stood at that moment.
 */
#include "canvas/hit_test.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNearGrowth = 3;
constexpr int kHandleReach = 2;
// Enough pieces per curve span that the flattened line stays within a pixel of
// the stroked one for spans the size of a schematic.
constexpr int kCurveSteps = 16;

// The rectangle test of the toolkit: left and top inclusive, right and bottom not.
bool inRect(Point p, int l, int t, int r, int b) {
    return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b;
}

struct Box {
    double x0, y0, x1, y1;
};

Box boxOf(const std::vector<PointF> &pts) {
    // The first point seeds the box, so the list must not be empty; hitTest checks for two points
    // before it calls.
    Box b{pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y()};
    for (const PointF &p : pts) {
        b.x0 = std::min(b.x0, p.x());
        b.y0 = std::min(b.y0, p.y());
        b.x1 = std::max(b.x1, p.x());
        b.y1 = std::max(b.y1, p.y());
    }
    return b;
}

bool inGrownBox(const Box &b, PointF p) {
    // Inclusive on all sides, so the flat box of a horizontal wire still takes points up to 3
    // units above or below it.
    return p.x() >= b.x0 - kNearGrowth && p.x() <= b.x1 + kNearGrowth &&
           p.y() >= b.y0 - kNearGrowth && p.y() <= b.y1 + kNearGrowth;
}

bool onLine(const std::vector<PointF> &pts, PointF p, int tolerance) {
    for (int i = 1; i < int(pts.size()); ++i)
        if (distanceToSegment(p, pts[i - 1], pts[i]) <= tolerance) return true;
    return false;
}

bool nearDrawnPoint(const Wire *c, Point p) {
    for (const Point &q : c->drawnPoints())
        if (std::abs(q.x() - p.x()) <= kHandleReach && std::abs(q.y() - p.y()) <= kHandleReach)
            return true;
    return false;
}

} // namespace

PointF nearestOnSegment(PointF p, PointF a, PointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // Coinciding ends have no direction, and the division below would be by zero.
    if (len2 == 0.0) return a;
    // Position of the projection along the segment, 0 at a and 1 at b. For p (3, 4), a (0, 0) and
    // b (10, 0) it is 30 / 100 = 0.3, which gives (3, 0) and a distance of 4.
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2;
    if (t <= 0.0) return a;
    if (t >= 1.0) return b;
    return PointF(a.x() + t * dx, a.y() + t * dy);
}

double distanceToSegment(PointF p, PointF a, PointF b) {
    const PointF q = nearestOnSegment(p, a, b);
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

std::vector<CubicPiece> curvePieces(const std::vector<Point> &points) {
    std::vector<CubicPiece> out;
    const int n = int(points.size());
    if (n < 3) return out;
    out.reserve(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        // The end points stand in for the neighbours they lack. For (0, 0), (6, 0), (6, 6) the
        // first piece takes p0 = p1 = (0, 0), so its control points are (1, 0) and (5, -1).
        const PointF p0 = points[std::max(0, i - 1)];
        const PointF p1 = points[i];
        const PointF p2 = points[i + 1];
        const PointF p3 = points[std::min(n - 1, i + 2)];
        out.push_back({p1, p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2});
    }
    return out;
}

std::vector<PointF> strokedLine(const Wire *c) {
    std::vector<PointF> out;
    if (c->style() == WireCurved) {
        const std::vector<Point> pts = c->drawnPoints();
        const std::vector<CubicPiece> pieces = curvePieces(pts);
        if (!pieces.empty()) {
            out.reserve(pieces.size() * kCurveSteps + 1);
            out.push_back(pieces[0].p0);
            for (const CubicPiece &k : pieces) {
                // Starting at 1 leaves out the piece's first point, which the previous piece
                // already added; three drawn points give 2 * 16 + 1 = 33 points.
                for (int s = 1; s <= kCurveSteps; ++s) {
                    const double t = double(s) / kCurveSteps, u = 1.0 - t;
                    out.push_back(k.p0 * (u * u * u) + k.c1 * (3 * u * u * t) +
                                  k.c2 * (3 * u * t * t) + k.p1 * (t * t * t));
                }
            }
            return out;
        }
        for (const Point &p : pts) out.push_back(p);
        return out;
    }
    for (const Point &p : c->routedPoints()) out.push_back(p);
    return out;
}

Point handlePoint(const CanvasObject *o, int handle) {
    const int l = o->left(), t = o->top(), w = o->width(), h = o->height();
    static constexpr int kx[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int ky[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    handle = std::clamp(handle, 0, 7);
    // Multiplying before halving keeps the far edge exact for odd sizes: a width of 5 gives
    // offsets 0, 2 and 5.
    return Point(l + w * kx[handle] / 2, t + h * ky[handle] / 2);
}

int handleAt(const CanvasObject *o, Point canvas) {
    for (int i = 0; i < 8; ++i) {
        // Where handles of a small object overlap, the lowest number wins; on a 0 by 0 object that
        // is handle 0.
        const Point h = handlePoint(o, i);
        if (std::abs(h.x() - canvas.x()) <= kHandleReach &&
            std::abs(h.y() - canvas.y()) <= kHandleReach)
            return i;
    }
    return -1;
}

HitResult hitTest(const Canvas &canvas, Point client, int lineTolerance) {
    // The geometry is tested in canvas units throughout; the view scales the
    // line tolerance to the zoom.
    const Point p = canvas.clientToCanvas(client);
    HitResult r;
    std::uint16_t &code = r.code;

    for (int i = canvas.objectCount() - 1; i >= 0; --i) {
        CanvasObject *o = canvas.objectAt(i);
        if (!o->visible()) continue;
        const int l = o->left(), t = o->top(), rr = l + o->width(), b = t + o->height();
        // A near hit is only provisional: the first one found is kept, but the scan goes on, and
        // an object further down that holds the point inside replaces it. For an object at 0 with
        // width 10, near covers x from -3 to 12 and inside covers 1 to 8.
        if (inRect(p, l - kNearGrowth, t - kNearGrowth, rr + kNearGrowth, b + kNearGrowth) &&
            code == HitNowhere) {
            code = HitNearObject;
            r.object = o;
        }
        // Both shapes in use are rectangles; the outline pixel belongs to "near".
        if (inRect(p, l + 1, t + 1, rr - 1, b - 1)) {
            code = HitNearObject | HitOnObject;
            r.object = o;
            break;
        }
    }

    for (int i = canvas.connectionCount() - 1; i >= 0; --i) {
        Wire *c = canvas.connectionAt(i);
        const std::vector<PointF> line = strokedLine(c);
        // Also keeps an empty list away from boxOf.
        if (line.size() < 2) continue;
        if (!inGrownBox(boxOf(line), p)) continue;
        r.connection = c;
        // Zero marks a point close to a wire but not yet on anything, so that HitNowhere is not
        // mixed with the line bit; a code still zero at the end turns back into HitNowhere.
        if (code == HitNowhere) code = 0;
        // The program's connections carry neither arrow heads nor labels, so only
        // the line itself can be hit.
        if (onLine(line, p, lineTolerance)) code |= HitOnLine;
        if (code & HitConnectionMask) break;
    }

    if ((code & HitOnObject) && (code & HitConnectionMask)) {
        // Object and wire both claim the point, and only one may keep it: the wire's own below
        // flag decides.
        if (r.connection->belowObjects())
            code &= std::uint16_t(~HitConnectionMask);
        else
            code &= std::uint16_t(~HitOnObject);
    }

    if (canvas.resizeHandles && canvas.selectedObjectCount() == 1 &&
        canvas.selectedConnectionCount() == 0) {
        CanvasObject *sel = canvas.selectedObjects(0);
        if (handleAt(sel, p) >= 0) {
            code |= HitOnHandle;
            if (sel != r.object) code &= std::uint16_t(~HitOnObject);
            r.object = sel;
            // A knob is dragged along its track rather than resized, so its handle bit is dropped.
            // The knob bit is set here as well because the return skips the check at the end.
            if (sel->knobKind != KnobNone) {
                code &= std::uint16_t(~HitOnHandle);
                if (code == (HitNearObject | HitOnObject) && sel->isActiveKnob()) code |= HitOnKnob;
            }
            return r;
        }
    }

    if (canvas.selectedConnectionCount() == 1 && canvas.selectedObjectCount() == 0) {
        Wire *sel = canvas.selectedConnections(0);
        const std::vector<PointF> line = strokedLine(sel);
        if (line.size() >= 2 && inGrownBox(boxOf(line), p) && nearDrawnPoint(sel, p)) {
            code |= HitOnHandle;
            // Another wire's bits must go before r.connection changes, or they would be credited
            // to the selected wire.
            if (sel != r.connection) code &= std::uint16_t(~HitConnectionMask);
            code |= HitOnLine;
            r.connection = sel;
        }
    }

    if (code == 0) {
        code = HitNowhere;
        r.connection = nullptr;
    }
    // An exact comparison: a line or handle bit on top of the object keeps the knob from being
    // reported.
    if (code == (HitNearObject | HitOnObject) && r.object && r.object->isActiveKnob())
        code |= HitOnKnob;
    return r;
}
