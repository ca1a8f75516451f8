/*
 * Keeps a diagram of objects and the wires between them, and turns changes to it into repaint
 * requests. The canvas creates and deletes both kinds; they point at each other with plain
 * pointers, so removeObject and removeConnection unlink an item everywhere before deleting it. A
 * change that moves or reshapes something asks for a repaint before and after, to cover the old
 * place and the new one. Requests end in requestRepaint or requestRepaintAll, which log them and
 * tell the listener, or only note them while holdRepaints is in force.
 */
#include "canvas/canvas.h"

#include "canvas/vector_ops.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSelectionGrowth = 3;
// Once the log holds this many rectangles, the next one sets its all flag instead of being stored.
constexpr std::size_t kMaxLoggedRects = 256;
} // namespace

// ---------------------------------------------------------------- objects

void CanvasObject::setBounds(int left, int top, int width, int height) {
    // A resize to nothing is refused; an object created empty may stay empty.
    if ((width <= 0 || height <= 0) && (width != m_width || height != m_height)) {
        // Both sizes are put back but the move still happens: a 40 by 20 object asked to be 0 by
        // 30 stays 40 by 20 at the new left and top.
        width = m_width;
        height = m_height;
    }
    if (left == m_left && top == m_top && width == m_width && height == m_height) return;
    repaintObject();
    // A wire's ends are computed from its objects' link points, so the wires move with the object
    // and need the same repaint before and after.
    for (Wire *c : m_connections) c->repaint();
    m_left = left;
    m_top = top;
    m_width = std::uint16_t(width);
    m_height = std::uint16_t(height);
    repaintObject();
    for (Wire *c : m_connections) c->repaint();
}

void CanvasObject::setLeft(int left) {
    setBounds(left, m_top, m_width, m_height);
}
void CanvasObject::setTop(int top) {
    setBounds(m_left, top, m_width, m_height);
}

void CanvasObject::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    m_owner->requestRepaint(repaintRect());
}

Rect CanvasObject::repaintRect() const {
    Rect r(m_left, m_top, m_width, m_height);
    if (m_selected)
        r = r.adjusted(-kSelectionGrowth, -kSelectionGrowth, kSelectionGrowth, kSelectionGrowth);
    return r;
}

void CanvasObject::repaintObject() {
    m_owner->requestRepaint(repaintRect());
}

bool CanvasObject::hasDescendant(const CanvasObject *o) const {
    for (const CanvasObject *c : m_children)
        if (c == o || c->hasDescendant(o)) return true;
    return false;
}

bool CanvasObject::addChild(CanvasObject *child) {
    if (child == nullptr || child == this || hasDescendant(child)) return false;
    m_children.push_back(child);
    return true;
}

Point CanvasObject::linkPoint(int n) const {
    // An object without any size has all its link points at its position.
    if (m_width == 0 && m_height == 0) return Point(m_left, m_top);
    // Five points along the top edge (corners included), three down the right,
    // five back along the bottom, three up the left: clockwise from the top-left.
    n = std::clamp(n, 0, 15);
    // Multiplying before dividing by 4 makes the last step of a side land exactly on the corner.
    // For a 40 by 20 object at (0, 0), point 2 is (20, 0), point 6 is (40, 10), point 8 is the
    // corner (40, 20) and point 15 is (0, 5).
    const int w = m_width, h = m_height;
    if (n <= 4) return Point(m_left + w * n / 4, m_top);
    if (n <= 7) return Point(m_left + w, m_top + h * (n - 4) / 4);
    if (n <= 12) return Point(m_left + w - w * (n - 8) / 4, m_top + h);
    return Point(m_left, m_top + h - h * (n - 12) / 4);
}

// ------------------------------------------------------------ connections

void Wire::setStyle(std::uint8_t style) {
    if (m_style == style) return;
    // The elbow styles add corners to the route, so the bounds can differ before and after the
    // change.
    repaint();
    m_style = style;
    repaint();
}

void Wire::setBelowObjects(bool below) {
    if (m_below == below) return;
    m_below = below;
    // The bounds do not depend on this flag, so one request is enough.
    repaint();
}

void Wire::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    // repaint() ignores a hidden wire, so a wire that has just been hidden must ask directly to
    // have its old place redrawn.
    m_owner->requestRepaint(boundsRect());
}

void Wire::appendBendPoint(Point p) {
    repaint();
    m_points.push_back(p);
    repaint();
}

void Wire::insertBendPoint(int index, Point p) {
    repaint();
    // A negative index inserts at the front and one past the end appends, whereas setBendPoint and
    // removeBendPoint ignore an index out of range.
    m_points.insert(m_points.begin() + std::clamp(index, 0, int(m_points.size())), p);
    repaint();
}

void Wire::setBendPoint(int index, Point p) {
    if (index < 0 || index >= int(m_points.size())) return;
    repaint();
    m_points[index] = p;
    repaint();
}

void Wire::removeBendPoint(int index) {
    if (index < 0 || index >= int(m_points.size())) return;
    repaint();
    m_points.erase(m_points.begin() + index);
    repaint();
}

// Source end, bend points, destination end, worked out anew at each call so that the ends follow
// their objects. An end without an object adds no point.
std::vector<Point> Wire::drawnPoints() const {
    std::vector<Point> pts;
    pts.reserve(m_points.size() + 2);
    if (m_source) pts.push_back(m_source->linkPoint(m_sourcePoint));
    pts.insert(pts.end(), m_points.begin(), m_points.end());
    if (m_destination) pts.push_back(m_destination->linkPoint(m_destinationPoint));
    return pts;
}

std::vector<Point> Wire::routedPoints() const {
    const std::vector<Point> pts = drawnPoints();
    if (pts.size() < 2 || (m_style != WireElbowHorizontal && m_style != WireElbowVertical))
        return pts;
    std::vector<Point> out;
    out.reserve(pts.size() * 2);
    out.push_back(pts[0]);
    for (int i = 1; i < int(pts.size()); ++i) {
        const Point a = pts[i - 1], b = pts[i];
        // Horizontal elbow leaves horizontally and arrives vertically; the
        // vertical elbow the other way round.
        const Point corner =
            m_style == WireElbowHorizontal ? Point(b.x(), a.y()) : Point(a.x(), b.y());
        // Points already on one horizontal or vertical line need no corner; adding it would repeat
        // a point. From (0, 0) to (30, 20) the horizontal elbow adds (30, 0), the vertical one (0,
        // 20).
        if (corner != a && corner != b) out.push_back(corner);
        out.push_back(b);
    }
    return out;
}

Rect Wire::boundsRect() const {
    const std::vector<Point> pts = routedPoints();
    if (pts.empty()) return Rect();
    int x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const Point &p : pts) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    // Room for the pen, curve overshoot and selection handles.
    return Rect(Point(x0, y0), Point(x1, y1)).adjusted(-6, -6, 6, 6);
}

void Wire::repaint() {
    if (m_visible) m_owner->requestRepaint(boundsRect());
}

// ----------------------------------------------------------------- canvas

Canvas::Canvas() {
    // takeRepaints reserves the same room in the log it swaps in, so storing a rectangle does not
    // have to allocate.
    m_log.rects.reserve(kMaxLoggedRects);
}

Canvas::~Canvas() {
    // Dropped first, because clear() asks for repaints as it deletes and the listener must not be
    // called from here.
    m_listener = nullptr;
    clear();
}

// Each object takes its wires along, so the second loop deletes only wires with no object at
// either end. Going from the back leaves no objects to renumber.
void Canvas::clear() {
    while (!m_objects.empty()) removeObject(m_objects.back());
    while (!m_connections.empty()) removeConnection(m_connections.back());
}

CanvasObject *Canvas::newObject(int left, int top, int width, int height, std::uint8_t shape) {
    auto *o = new CanvasObject(this, left, top, std::max(0, width), std::max(0, height), shape);
    // The index must equal the object's place in m_objects; contains and removeObject rely on it.
    o->m_index = int(m_objects.size());
    m_objects.push_back(o);
    ++m_generation;
    o->repaintObject();
    return o;
}

Wire *Canvas::newConnection(CanvasObject *source, CanvasObject *destination,
                            std::uint8_t sourcePoint, std::uint8_t destinationPoint) {
    auto *c = new Wire(this, source, destination, sourcePoint, destinationPoint);
    m_connections.push_back(c);
    if (source) source->m_connections.push_back(c);
    // A wire from an object to itself is listed there once, but m_joined below gets one entry per
    // end, so two in that case.
    if (destination && destination != source) destination->m_connections.push_back(c);
    if (source && destination) {
        source->m_joined.push_back(destination);
        destination->m_joined.push_back(source);
    }
    ++m_generation;
    c->repaint();
    return c;
}

// Undoes the linking of newConnection with the same tests, so that a wire from an object to itself
// comes out as it went in.
void Canvas::detach(Wire *c) {
    CanvasObject *s = c->m_source, *d = c->m_destination;
    if (s) removeOne(s->m_connections, c);
    if (d && d != s) removeOne(d->m_connections, c);
    if (s && d) {
        removeOne(s->m_joined, d);
        removeOne(d->m_joined, s);
    }
    c->m_source = nullptr;
    c->m_destination = nullptr;
}

void Canvas::removeConnection(Wire *c) {
    auto it = std::find(m_connections.begin(), m_connections.end(), c);
    if (it == m_connections.end()) return;
    // Must come before detach, while the ends still give the wire its bounds.
    c->repaint();
    // A knob whose track goes away is no longer active.
    for (CanvasObject *o : m_objects)
        if (o->knobTrack == c) o->knobTrack = nullptr;
    detach(c);
    removeOne(m_selectedConnections, c);
    // The iterator is still valid, since nothing above has changed m_connections.
    m_connections.erase(it);
    ++m_generation;
    delete c;
}

void Canvas::moveObjectsBefore(const std::vector<CanvasObject *> &objects, CanvasObject *before) {
    std::vector<CanvasObject *> moving;
    for (CanvasObject *o : objects)
        if (contains(o) && o != before) moving.push_back(o);
    if (moving.empty()) return;
    // The moving objects are taken out before the place is looked up, so it is right for the
    // shortened list. With A B C D, moving D and A before C leaves B C and then gives B D A C, in
    // the order passed in. If `before` is null or not on this canvas, they go to the end.
    std::erase_if(m_objects, [&](CanvasObject *o) {
        return std::find(moving.begin(), moving.end(), o) != moving.end();
    });
    const auto at = std::find(m_objects.begin(), m_objects.end(), before);
    m_objects.insert(at, moving.begin(), moving.end());
    renumberFrom(0);
    ++m_generation;
    for (CanvasObject *o : moving) o->repaintObject();
}

void Canvas::moveConnectionTo(Wire *c, int index) {
    auto it = std::find(m_connections.begin(), m_connections.end(), c);
    if (it == m_connections.end()) return;
    m_connections.erase(it);
    // The index counts places after the removal: in A B C, moving A to 1 gives B A C.
    index = std::clamp(index, 0, int(m_connections.size()));
    m_connections.insert(m_connections.begin() + index, c);
    ++m_generation;
    c->repaint();
}

Point Canvas::clientToCanvas(Point p) const {
    if (m_zoom == 1.0) return p + m_scroll;
    // The scroll is in client pixels, so it is added before dividing by the zoom. The half takes
    // the pixel's centre: at zoom 2 without scroll, pixel 3 gives 3.5 / 2 = 1.75, unit 1. Rounding
    // down rather than towards zero keeps negative coordinates in the right unit.
    const PointF c = (PointF(p + m_scroll) + PointF(0.5, 0.5)) / m_zoom;
    return Point(int(std::floor(c.x())), int(std::floor(c.y())));
}

Point Canvas::canvasToClient(Point p) const {
    if (m_zoom == 1.0) return p - m_scroll;
    // The first pixel whose centre lies in the unit.
    return Point(int(std::ceil(p.x() * m_zoom - 0.5)), int(std::ceil(p.y() * m_zoom - 0.5))) -
           m_scroll;
}

void Canvas::renumberFrom(int i) {
    for (int n = int(m_objects.size()); i < n; ++i) m_objects[i]->m_index = i;
}

void Canvas::removeObject(CanvasObject *o) {
    // The object itself is read here, so the pointer must be null or a live object; one belonging
    // to another canvas is ignored.
    if (!o || o->m_owner != this || o->m_index < 0 || o->m_index >= int(m_objects.size()) ||
        m_objects[o->m_index] != o)
        return;
    o->repaintObject();
    removeOne(m_selectedObjects, o);
    while (!o->m_connections.empty()) removeConnection(o->m_connections.back());
    // Other objects may still hold this one as a child or as knobParent, and those pointers must
    // go before the delete. The m_joined entries went with the wires.
    for (CanvasObject *other : m_objects) {
        if (other == o) continue;
        removeAll(other->m_children, o);
        if (other->knobParent == o) other->knobParent = nullptr;
    }
    o->knobKind = KnobNone;
    o->knobParent = nullptr;
    o->knobTrack = nullptr;
    o->knobValue = 0.0;
    const int i = o->m_index;
    m_objects.erase(m_objects.begin() + i);
    // Only the objects behind the gap have moved, each down by one.
    renumberFrom(i);
    ++m_generation;
    delete o;
}

int Canvas::indexOfConnection(const Wire *c) const {
    auto it = std::find(m_connections.begin(), m_connections.end(), c);
    return it == m_connections.end() ? -1 : int(it - m_connections.begin());
}

// One lookup by the stored index instead of a search, which means reading the object: it must be
// null or alive.
bool Canvas::contains(const CanvasObject *o) const {
    return o && o->m_index >= 0 && o->m_index < int(m_objects.size()) && m_objects[o->m_index] == o;
}

// Compares pointers only, so the wire itself is not read.
bool Canvas::contains(const Wire *c) const {
    return indexOfConnection(c) >= 0;
}

// Null as soon as anything else is selected too, a wire included.
CanvasObject *Canvas::singleSelectedObject() const {
    return m_selectedObjects.size() == 1 && m_selectedConnections.empty()
               ? m_selectedObjects.front()
               : nullptr;
}

Wire *Canvas::singleSelectedConnection() const {
    return m_selectedConnections.size() == 1 && m_selectedObjects.empty()
               ? m_selectedConnections.front()
               : nullptr;
}

void Canvas::setSelected(CanvasObject *o, bool selected) {
    if (!o || o->m_selected == selected) return;
    // Only selecting needs the option. Deselecting has to work without it, or the loops in
    // clearSelection would not end.
    if (selected && !(options & OptionCanSelect)) return;
    if (!selected) o->repaintObject(); // the grown rectangle, before it shrinks
    o->m_selected = selected;
    if (selected) {
        m_selectedObjects.push_back(o);
        o->repaintObject();
    } else {
        removeOne(m_selectedObjects, o);
    }
}

void Canvas::setSelected(Wire *c, bool selected) {
    if (!c || c->m_selected == selected) return;
    if (selected && !(options & OptionCanSelect)) return;
    c->m_selected = selected;
    if (selected)
        m_selectedConnections.push_back(c);
    else
        removeOne(m_selectedConnections, c);
    // Selection does not change a wire's bounds, so one request after the change is enough.
    c->repaint();
}

void Canvas::clearSelection() {
    while (!m_selectedObjects.empty()) setSelected(m_selectedObjects.back(), false);
    while (!m_selectedConnections.empty()) setSelected(m_selectedConnections.back(), false);
}

Rect Canvas::diagramExtent() const {
    Rect r(0, 0, 0, 0);
    for (const CanvasObject *o : m_objects)
        if (o->m_visible) r = r.united(o->boundsRect());
    for (const Wire *c : m_connections)
        if (c->m_visible) r = r.united(c->boundsRect());
    // The extent starts at (0, 0) whatever lies above or to the left, so only the right and bottom
    // of the union count.
    return Rect(0, 0, std::max(0, r.right() + 1), std::max(0, r.bottom() + 1));
}

void Canvas::holdRepaints() {
    // Holds nest: repaints resume when each hold has been released.
    ++m_lockCount;
}

void Canvas::releaseRepaints() {
    if (m_lockCount == 0) return;
    // The held rectangles were not kept, so one full repaint stands in for them.
    if (--m_lockCount == 0 && m_repaintPending) {
        m_repaintPending = false;
        requestRepaintAll();
    }
}

void Canvas::requestRepaint(const Rect &canvasRect) {
    // Counts held requests as well, unlike m_log.count, which counts those let through.
    ++m_requests;
    if (m_lockCount > 0) {
        m_repaintPending = true;
        return;
    }
    ++m_log.count;
    if (!m_log.all) {
        if (m_log.rects.size() < kMaxLoggedRects)
            m_log.rects.push_back(canvasRect);
        else
            m_log.all = true;
    }
    // The listener still gets each rectangle after the log has given up storing them.
    if (m_listener) m_listener->canvasRepaintRect(canvasRect);
}

void Canvas::requestRepaintAll() {
    ++m_requests;
    if (m_lockCount > 0) {
        m_repaintPending = true;
        return;
    }
    ++m_log.count;
    m_log.all = true;
    if (m_listener) m_listener->canvasRepaintAll();
}

Canvas::RepaintLog Canvas::takeRepaints() {
    RepaintLog out;
    out.rects.reserve(kMaxLoggedRects);
    // Leaves an empty log with its room reserved, so the next call reports only what came after
    // this one.
    std::swap(out, m_log);
    if (out.all) out.rects.clear();
    return out;
}
