/*
 * Turns wires, object frames, selection handles, drag outlines and the welcome banner into
 * DrawList commands; nothing is painted here. Wires, frames and drag outlines are recorded in
 * canvas units, while handles and the pending pin's ring take client pixels, so composeCanvas
 * converts the points from selectionHandlePoints before drawSelectionHandles gets them. drawWire
 * leaves its pen and brush set and relies on the caller's save and restore; the functions that
 * save first put the painter state back themselves.
 */
#include "draw/canvas_drawing.h"

#include "canvas/canvas.h"
#include "canvas/hit_test.h"
#include "canvas/interaction.h"
#include "draw/canvas_frame.h"

namespace draw {
namespace {

constexpr int HandleHalf = 2; // handles are 5 by 5, centred

std::vector<IPoint> ipoints(const std::vector<Point> &pts) {
    std::vector<IPoint> out;
    out.reserve(pts.size());
    for (const Point &p : pts) out.push_back({p.x(), p.y()});
    return out;
}

DPoint dpoint(const PointF &p) {
    return {p.x(), p.y()};
}

void line(DrawList &l, Point a, Point b) {
    l.drawLine(a.x(), a.y(), b.x(), b.y());
}

} // namespace

// Fewer than two drawn points record nothing. A curve that yields no cubic pieces falls back to
// straight segments through the same points; the other styles follow routedPoints instead.
void drawWire(DrawList &l, const Wire &w) {
    const std::vector<Point> drawn = w.drawnPoints();
    if (drawn.size() < 2) return;
    l.setPen(Pen{0xFF000000, 1, PenStyle::Solid});
    l.setNoBrush();
    if (w.style() == WireCurved) {
        const std::vector<CubicPiece> pieces = curvePieces(drawn);
        if (!pieces.empty()) {
            Path path;
            // Only the first piece's start is recorded. Each later piece begins where the previous
            // one ended, so the pieces must join end to end, in order.
            path.moveTo(dpoint(pieces.front().p0));
            for (const CubicPiece &k : pieces)
                path.cubicTo(dpoint(k.c1), dpoint(k.c2), dpoint(k.p1));
            l.setAntialiasing(true);
            l.drawPath(path);
            l.setAntialiasing(false);
            return;
        }
        const std::vector<IPoint> pts = ipoints(drawn);
        l.drawPolyline(pts.data(), int(pts.size()));
        return;
    }
    const std::vector<IPoint> routed = ipoints(w.routedPoints());
    l.drawPolyline(routed.data(), int(routed.size()));
}

void drawObjectFrame(DrawList &l, const CanvasObject &o, const Rect &r, Colour canvasColour) {
    if (r.isEmpty()) return;
    l.fillRect(r.x(), r.y(), r.width(), r.height(),
               o.hasBackground ? o.backgroundColor : canvasColour);
    // One bit per side: 1 left, 2 top, 4 right, 8 bottom, so 3 draws just the left and top. Right
    // and bottom are filled last and win the corners they share.
    const std::uint8_t sides = o.framedSides;
    auto edge = [&](const Rect &e, Colour topLeft, Colour bottomRight) {
        if (sides & 0x1) l.fillRect(e.left(), e.top(), 1, e.height(), topLeft);
        if (sides & 0x2) l.fillRect(e.left(), e.top(), e.width(), 1, topLeft);
        if (sides & 0x4) l.fillRect(e.right(), e.top(), 1, e.height(), bottomRight);
        if (sides & 0x8) l.fillRect(e.left(), e.bottom(), e.width(), 1, bottomRight);
    };
    if (o.bevel != 0) {
        // Raised: light outer and inner edges at the top-left, shadows below.
        edge(r, 0xFFE3E3E3, 0xFF696969);
        // The inner ring is inset on all four sides, even beside a side that is off: a 10 by 6
        // frame at (0, 0) gives 8 by 4 from (1, 1).
        edge(Rect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2), 0xFFFFFFFF,
             0xFFA0A0A0);
    } else {
        edge(r, 0xFF000000, 0xFF000000);
    }
}

std::vector<Point> selectionHandlePoints(const Canvas &canvas) {
    std::vector<Point> out;
    for (int i = 0; i < canvas.selectedObjectCount(); ++i) {
        const CanvasObject *o = canvas.selectedObjects(i);
        if (!o->visible() || o->knobKind != KnobNone) continue;
        for (int h = 0; h < 8; ++h) out.push_back(handlePoint(o, h));
    }
    for (int i = 0; i < canvas.selectedConnectionCount(); ++i)
        for (const Point &pt : canvas.selectedConnections(i)->drawnPoints()) out.push_back(pt);
    return out;
}

void drawSelectionHandles(DrawList &l, const std::vector<Point> &clientCentres) {
    l.save();
    // Without a pen only the fill shows: a centre at x = 10 gives a rectangle from 8, 5 wide,
    // covering pixels 8 to 12.
    l.setNoPen();
    l.setBrush(0xFF000000);
    for (const Point &c : clientCentres)
        l.drawRect(c.x() - HandleHalf, c.y() - HandleHalf, 2 * HandleHalf + 1, 2 * HandleHalf + 1);
    l.restore();
}

void drawDragFeedback(DrawList &l, const DragFeedback &fb, Point scroll, double zoom) {
    if (fb.isEmpty()) return;
    l.save();
    toCanvasUnits(l, scroll, zoom);
    // Difference with white inverts whatever lies below, like an XOR outline;
    // a drop that would be put back shows in red instead.
    Pen pen{0xFFFFFFFF, 1};
    if (fb.misleads)
        pen = Pen{0xFFDC0000, 2, PenStyle::Dash};
    else
        l.setComposition(Composition::Difference);
    pen.cosmetic = true;
    l.setPen(pen);
    l.setNoBrush();
    // An outline covers one pixel more than the width and height it is given, hence the minus one.
    // Under Difference, a pixel shared by two outlines is inverted twice and looks unchanged.
    for (const Rect &r : fb.outlines) l.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
    if (fb.line.size() >= 2) {
        const std::vector<IPoint> pts = ipoints(fb.line);
        l.drawPolyline(pts.data(), int(pts.size()));
    }
    l.restore();
}

void drawPendingPin(DrawList &l, Point clientCentre) {
    const int r = PendingPinRadius;
    l.save();
    l.setAntialiasing(true);
    l.setPen(Pen{0xFFDC0000, 2});
    l.setBrush(0x3CFF0000);
    // The pen is 2 wide and straddles the edge, so with a radius of 6 the ring runs from 5 to 7
    // pixels out. The translucent brush leaves the pin visible.
    l.drawEllipse(clientCentre.x() - r, clientCentre.y() - r, 2 * r, 2 * r);
    l.restore();
}

// Of these fields drawWelcomeBanner reads the text, plate colour and bold flag; it centres the
// text and chooses the face itself.
void styleWelcomeBanner(CanvasObject &o) {
    o.text = "欢迎使用云岫软件";
    o.backgroundColor = 0xFFFFEBAA;
    o.hasBackground = true;
    o.bevel = 1;
    o.horizontalAlign = 1;
    o.verticalAlign = 1;
    o.fontName = "宋体";
    o.fontBold = true;
}

void drawWelcomeBanner(DrawList &l, const CanvasObject &o, const Rect &r) {
    l.save();
    l.fillRect(r.x(), r.y(), r.width(), r.height(), o.backgroundColor);
    // A raised edge, outer and inner.
    const Colour light = 0xFFFFFFFF, mid = 0xFFE3E3E3, shadow = 0xFFA0A0A0, dark = 0xFF696969;
    l.setPen(light);
    line(l, r.topLeft(), r.topRight());
    line(l, r.topLeft(), r.bottomLeft());
    // The dark lines come after the light ones because both cover the top-right and bottom-left
    // corners, where the later colour stays. The inner ring repeats this order.
    l.setPen(dark);
    line(l, r.bottomLeft(), r.bottomRight());
    line(l, r.topRight(), r.bottomRight());
    const Rect in(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2);
    l.setPen(mid);
    line(l, in.topLeft(), in.topRight());
    line(l, in.topLeft(), in.bottomLeft());
    l.setPen(shadow);
    line(l, in.bottomLeft(), in.bottomRight());
    line(l, in.topRight(), in.bottomRight());
    // The window asks for the labels' Song face.
    l.setFont(Font{FontRole::Label, -16, o.fontBold});
    l.setPen(0xFFFF0000);
    l.drawText(IRect{r.x(), r.y(), r.width(), r.height()}, AlignCenter, o.text);
    l.restore();
}

} // namespace draw
