/*
 * Turns pointer events and editing commands into selection changes, drags and listener calls on
 * the canvas. A press hit-tests and stores the result, selects, and may start a resize, bend or
 * knob drag at once; otherwise move starts a drag from that stored result once the pointer has
 * left the click distance, and release finishes it or reports a click. Drags share the m_drag
 * fields, which tryStartDrag fills and finishCanvasDrag clears. Moves and bends are checked by
 * carrying them out, comparing the seeming contacts before and after, and putting the geometry
 * back when the change is a trial or is refused.
 */
#include "canvas/interaction.h"

#include "canvas/knob.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

namespace {

// A press and release this close (horizontal plus vertical distance) are a
// click; any further with the button held is a drag.
constexpr int kClickSlop = 4;

int manhattan(Point a, Point b) {
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

bool plainLeft(MouseButtons buttons, KeyModifiers mods, bool doubleClick) {
    // Compares the whole button set, so left held together with another button does not count.
    return buttons == Button::Left &&
           !(mods & (Modifier::Shift | Modifier::Control | Modifier::Alt)) && !doubleClick;
}

// What `after` holds that `before` did not.
SeemingContacts added(const SeemingContacts &before, const SeemingContacts &after) {
    SeemingContacts out;
    // Both inputs are ordered sets, which meets the sorted-range requirement of set_difference.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(out, out.end()));
    return out;
}

double squared(Point a, Point b) {
    // Left squared because callers only compare distances, and the order is the same without the
    // root.
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

Rect DragFeedback::bounds() const {
    Rect r;
    for (const Rect &o : outlines) r = r.united(o);
    for (int i = 1; i < int(line.size()); ++i)
        r = r.united(Rect(line[i - 1], line[i]).normalized().adjusted(0, 0, 1, 1));
    return r;
}

const HitResult &CanvasInteraction::hitTestAt(Point client) {
    // The returned reference is to m_hit, which the next call overwrites; press copies it into
    // m_pressHit so that it lasts until the release.
    m_hit = hitTest(m_canvas, client, lineTolerance);
    return m_hit;
}

bool CanvasInteraction::alive(const CanvasObject *o) const {
    if (!o) return false;
    // Compares addresses without dereferencing o, so it can be asked about a pointer whose object
    // may have been removed by a listener during a drag.
    for (int i = 0, n = m_canvas.objectCount(); i < n; ++i)
        if (m_canvas.objectAt(i) == o) return true;
    return false;
}

bool CanvasInteraction::alive(const Wire *c) const {
    return c && m_canvas.indexOfConnection(c) >= 0;
}

bool CanvasInteraction::foreignPinAt(Point client, const Wire *c) const {
    if (!pinAt) return false;
    const CanvasObject *pin = pinAt(client);
    // The wire's own end pins do not count, so a bend may be put on either of them.
    return pin && pin != c->source() && pin != c->destination();
}

// ------------------------------------------------------------- selection

void CanvasInteraction::selectOnly(CanvasObject *o) {
    if (!(m_canvas.options & OptionCanSelect)) return;
    // With multiple or extended selection the others stay selected, so a caller that wants o alone
    // must clear first, as press does for an unmodified click.
    if (!(m_canvas.options & (OptionMultiSelect | OptionExtendedSelection))) {
        // Runs backwards because each deselection shortens the list being walked.
        for (int i = m_canvas.selectedObjectCount() - 1; i >= 0; --i)
            if (m_canvas.selectedObjects(i) != o)
                m_canvas.setSelected(m_canvas.selectedObjects(i), false);
        while (m_canvas.selectedConnectionCount() > 0)
            m_canvas.setSelected(m_canvas.selectedConnections(0), false);
    }
    m_canvas.setSelected(o, true);
}

void CanvasInteraction::selectOnly(Wire *c) {
    if (!(m_canvas.options & OptionCanSelect)) return;
    if (!(m_canvas.options & (OptionMultiSelect | OptionExtendedSelection))) {
        while (m_canvas.selectedObjectCount() > 0)
            m_canvas.setSelected(m_canvas.selectedObjects(0), false);
        for (int i = m_canvas.selectedConnectionCount() - 1; i >= 0; --i)
            if (m_canvas.selectedConnections(i) != c)
                m_canvas.setSelected(m_canvas.selectedConnections(i), false);
    }
    m_canvas.setSelected(c, true);
}

void CanvasInteraction::selectAgain(CanvasObject *o) {
    selectOnly(o);
    // Selects the whole subtree as well, but only under OptionMultiSelect; the extended selection
    // alone leaves children out, and movingObjects brings them along when the parent moves.
    if (!(m_canvas.options & OptionMultiSelect) || !(m_canvas.options & OptionCanSelect)) return;
    auto children = [this](auto &&self, CanvasObject *p) -> void {
        for (CanvasObject *c : p->childList()) {
            m_canvas.setSelected(c, true);
            self(self, c);
        }
    };
    children(children, o);
}

void CanvasInteraction::invertSelection(CanvasObject *o) {
    // A press without Shift or Ctrl has just cleared the selection, so this selects; with one of
    // them held the old state is still there and this toggles it.
    if (o->selected())
        m_canvas.setSelected(o, false);
    else
        selectOnly(o);
}

void CanvasInteraction::invertSelection(Wire *c) {
    if (c->selected())
        m_canvas.setSelected(c, false);
    else
        selectOnly(c);
}

// ------------------------------------------------------------------ press

void CanvasInteraction::press(const CanvasMouse &m) {
    // A drag whose release never arrived is finished before anything new begins.
    if (m_drag != DragNone) abortDrag();
    // The second press of a double-click takes no capture, so a modal dialog
    // opened by the double-click handler cannot leave the canvas captured.
    if (!m.doubleClick) m_captured = true;
    // Armed apart from the hit test and m_pressValid, so onClick can follow any left press, even
    // one whose modifiers keep the canvas from selecting.
    m_clickArmed = m.button == Button::Left && !m.doubleClick;

    bool handled = false;
    // Modifiers that make the canvas leave a press to the listener alone. Ctrl is among them
    // unless the extended selection is on, where it adds and removes items.
    const KeyModifiers ignored = extended() ? Modifier::Alt : Modifier::Alt | Modifier::Control;
    if (m.button == Button::Left && !(m.modifiers & ignored)) {
        // Ctrl adds and removes like Shift in an editor's selection.
        const bool shift = m.modifiers & (Modifier::Shift | Modifier::Control);
        m_pressValid = true;
        m_pressPoint = m.pos;
        m_pressDouble = m.doubleClick;
        m_pressHit = hitTestAt(m.pos);
        const std::uint16_t code = m_pressHit.code;
        // Remembered from before the selection changes below, because release must know whether
        // the object was already selected when it was pressed.
        m_pressOnSelected =
            (code & HitOnObject) && m_pressHit.object && m_pressHit.object->selected() && !shift;

        if (code & HitOnHandle) {
            // Handle drags start on the press itself, without waiting for the pointer to travel.
            // If none starts, for example on the end point of a wire or with dragging switched
            // off, the press goes on to select as usual.
            tryStartDrag(m.buttons, m.modifiers, m.doubleClick);
            handled = canvasDragActive();
        }
        if (!handled) {
            CanvasObject *obj = m_pressHit.object;
            if ((code & HitOnObject) && obj && obj->selected() && !shift) {
                selectAgain(obj);
            } else if (code & HitSelectableMask) {
                // Clearing has to come before invertSelection, which would otherwise deselect a
                // wire that was already selected.
                if (!shift) m_canvas.clearSelection();
                if ((code & HitOnObject) && obj)
                    invertSelection(obj);
                else if (m_pressHit.connection)
                    invertSelection(m_pressHit.connection);
            } else if (extended() && !shift) {
                m_canvas.clearSelection(); // a press on empty canvas
            }
            // Comes after the selection step, so a knob is selected and then dragged by the same
            // press.
            if (code & HitOnKnob) {
                tryStartDrag(m.buttons, m.modifiers, m.doubleClick);
                handled = m_drag == DragKnob;
            }
        }
    }
    // A press that began a drag is not reported to the listener as a mouse down.
    if (handled) return;
    if (m.doubleClick && m.button == Button::Left) m_listener->onDoubleClick();
    m_listener->onMouseDown(m);
}

// ------------------------------------------------------------------- move

void CanvasInteraction::move(const CanvasMouse &m) {
    // The second press of a double-click leaves m_captured unset, so moves after it are ignored.
    if (!m_captured) return;
    if (canvasDragActive()) {
        m_dragLast = m.pos;
        setFeedback(m.pos);
        return;
    }
    if (m_drag == DragKnob) {
        m_dragLast = m.pos;
        knobStep(m.pos);
        return;
    }
    // Measured from the press and tried again on each move until a drag starts. An offset of (3,
    // 1) adds up to 4 and is still a click; (3, 2) adds up to 5 and starts a drag.
    if (m.hasFocus && (m.buttons & Button::Left) && m_pressValid &&
        manhattan(m.pos, m_pressPoint) > kClickSlop)
        tryStartDrag(m.buttons, m.modifiers, m_pressDouble);
}

// ---------------------------------------------------------------- release

void CanvasInteraction::release(const CanvasMouse &m) {
    m_captured = false;
    if (canvasDragActive()) {
        finishCanvasDrag(m.pos);
    } else if (m_drag == DragKnob) {
        if (alive(m_dragObject)) knobStep(m.pos);
        m_drag = DragNone;
        m_dragObject = nullptr;
        m_listener->confinePointer(false);
    } else if (m_pressValid) {
        const HitResult h = hitTestAt(m.pos);
        // Needs the same object and the same code as at the press, so letting go on another part
        // of the object is not an object click.
        const bool click = manhattan(m.pos, m_pressPoint) <= kClickSlop &&
                           h.object == m_pressHit.object && h.code == m_pressHit.code &&
                           (h.code & HitOnObject) && h.object;
        // A click, not a drag, on one of several selected objects keeps it alone.
        if (click && extended() && m_pressOnSelected && alive(h.object) &&
            m_canvas.selectedObjectCount() + m_canvas.selectedConnectionCount() > 1) {
            m_canvas.clearSelection();
            m_canvas.setSelected(h.object, true);
        }
        if (click) m_listener->onObjectClick(h.object);
    }
    m_pressValid = false;
    m_pressOnSelected = false;
    m_pressHit = HitResult();
    // Read before the flag is dropped. This click does not depend on what was hit and also follows
    // a drag that ends inside the client; listeners get onObjectClick, onClick and onMouseUp in
    // that order.
    const bool click = m_clickArmed && m.button == Button::Left && m.insideClient;
    if (m.button == Button::Left) m_clickArmed = false;
    if (click) m_listener->onClick();
    m_listener->onMouseUp(m);
}

// ------------------------------------------------------------------ drags

bool CanvasInteraction::tryStartDrag(MouseButtons buttons, KeyModifiers mods, bool doubleClick) {
    if (m_drag != DragNone) return false;
    const std::uint16_t code = m_pressHit.code;
    CanvasObject *obj = m_pressHit.object;
    Wire *con = m_pressHit.connection;
    // The band comes before the checks below because it needs no OptionCanDrag and permits Shift
    // and Ctrl, which plainLeft would reject. A point that is only near an object counts as empty
    // canvas here.
    if (extended() && !(code & (HitSelectableMask | HitOnHandle | HitOnKnob)) &&
        buttons == Button::Left && !(mods & Modifier::Alt) && !doubleClick) {
        m_bandAdds = mods & (Modifier::Shift | Modifier::Control);
        beginCanvasDrag(DragBand);
        return true;
    }
    if (!(m_canvas.options & OptionCanDrag)) return false;
    if (!plainLeft(buttons, mods, doubleClick)) return false;
    // Drags act on what lay under the press, not under the pointer now, which may already be
    // several pixels away.
    const Point at = m_canvas.clientToCanvas(m_pressPoint);

    if (code & HitOnHandle) {
        if (m_canvas.selectedObjectCount() == 1) {
            CanvasObject *target = m_canvas.selectedObjects(0);
            // The hit code says that a handle was hit but not which one, so it is worked out again
            // from the press point.
            const int handle = handleAt(target, at);
            if (handle < 0) return false;
            m_dragObject = target;
            m_dragHandle = handle;
            beginCanvasDrag(DragResize);
            return true;
        }
        if (!alive(con)) return false;
        const std::vector<Point> pts = con->drawnPoints();
        double best = 0;
        int nearest = -1;
        for (int i = 0; i < int(pts.size()); ++i) {
            const double d = squared(pts[i], at);
            if (nearest < 0 || d < best) {
                best = d;
                nearest = i;
            }
        }
        // The ends belong to the objects they are attached to.
        if (nearest <= 0 || nearest >= int(pts.size()) - 1) return false;
        m_dragConnection = con;
        // Converts a drawn index to a bend index: a source contributes the first drawn point. With
        // source, two bends and destination, drawn point 2 is bend 1.
        m_dragBend = nearest - (con->source() ? 1 : 0);
        m_bendInserted = false;
        beginCanvasDrag(DragPoint);
        return true;
    }
    if (code & HitOnKnob) {
        if (!obj || !obj->isActiveKnob()) return false;
        // Does not go through beginCanvasDrag, so a knob drag sends no onDragStart and shows no
        // feedback; release likewise sends no onDragEnd.
        m_drag = DragKnob;
        m_dragObject = obj;
        m_dragStart = m_dragLast = m_pressPoint;
        m_listener->confinePointer(true);
        const Point centre(obj->left() + obj->width() / 2, obj->top() + obj->height() / 2);
        // Keeps the knob from jumping to the pointer. With the centre at client (50, 20) and the
        // press at (53, 21) the offset is (-3, -1), and knobStep adds it to every pointer
        // position.
        m_knobOffset = m_canvas.canvasToClient(centre) - m_pressPoint;
        return true;
    }
    if ((code & HitOnObject) && obj && obj->selected()) {
        beginCanvasDrag(DragMove);
        return true;
    }
    if ((code & HitOnLine) && con && con->selected()) {
        if (pinAt && pinAt(m_pressPoint)) return false;
        const std::vector<Point> pts = con->drawnPoints();
        if (pts.size() < 2) return false;
        double best = 0;
        int seg = -1;
        for (int i = 0; i + 1 < int(pts.size()); ++i) {
            const double d = distanceToSegment(at, pts[i], pts[i + 1]);
            if (seg < 0 || d < best) {
                best = d;
                seg = i;
            }
        }
        // The new bend goes between the ends of the nearest segment. With source, one bend and
        // destination, a press on the second segment has seg 1 and inserts at bend index 1, after
        // the existing one.
        const int bend = seg + 1 - (con->source() ? 1 : 0);
        con->insertBendPoint(bend, at);
        m_dragConnection = con;
        m_dragBend = bend;
        // Tells bendMisleads that this bend did not exist before the press, so a refused drop
        // takes it out again instead of moving it back.
        m_bendInserted = true;
        beginCanvasDrag(DragPoint);
        return true;
    }
    return false;
}

void CanvasInteraction::beginCanvasDrag(DragKind kind) {
    m_listener->confinePointer(true);
    m_drag = kind;
    // These must be set before setFeedback, which measures from m_dragStart. For the same reason
    // callers fill in the dragged object, handle or bend before they call this.
    m_dragStart = m_dragLast = m_pressPoint;
    m_listener->onDragStart();
    setFeedback(m_pressPoint);
}

Point CanvasInteraction::canvasDelta(Point client) const {
    // Both points are mapped before subtracting, so the offset is in whole canvas units, and
    // moving within one unit gives a null offset.
    return m_canvas.clientToCanvas(client) - m_canvas.clientToCanvas(m_dragStart);
}

Rect CanvasInteraction::bandRect(Point client) const {
    return Rect(m_canvas.clientToCanvas(m_dragStart), m_canvas.clientToCanvas(client)).normalized();
}

Rect CanvasInteraction::resizedRect(Point client) const {
    const Point d = canvasDelta(client);
    int l = m_dragObject->left(), t = m_dragObject->top();
    // Works on edges, so the ones the handle does not carry stay put: left 10, width 20 and handle
    // 0 moved by 5 give left 15 and width 15. An edge pulled past its opposite makes the size
    // negative, which setFeedback normalizes for display.
    int r = l + m_dragObject->width(), b = t + m_dragObject->height();
    // Handles 0..7 clockwise from the top-left: which edges each one carries.
    static constexpr bool movesLeft[8] = {true, false, false, false, false, false, true, true};
    static constexpr bool movesTop[8] = {true, true, true, false, false, false, false, false};
    static constexpr bool movesRight[8] = {false, false, true, true, true, false, false, false};
    static constexpr bool movesBottom[8] = {false, false, false, false, true, true, true, false};
    const int h = m_dragHandle;
    if (movesLeft[h]) l += d.x();
    if (movesTop[h]) t += d.y();
    if (movesRight[h]) r += d.x();
    if (movesBottom[h]) b += d.y();
    return Rect(l, t, r - l, b - t);
}

void CanvasInteraction::setFeedback(Point client) {
    DragFeedback fb;
    switch (m_drag) {
    case DragMove: {
        const Point d = canvasDelta(client);
        for (int i = 0; i < m_canvas.selectedObjectCount(); ++i) {
            const CanvasObject *o = m_canvas.selectedObjects(i);
            if (o->visible()) fb.outlines.push_back(o->boundsRect().translated(d));
        }
        // Tried and taken back at once, so the outline warns before the drop.
        m_canvas.holdRepaints();
        // Passing false leaves the objects where they were but also fills m_refusal; holding
        // repaints folds the requests of moving there and back into one.
        fb.misleads = moveMisleads(d, false);
        m_canvas.releaseRepaints();
        break;
    }
    case DragResize:
        if (alive(m_dragObject)) fb.outlines.push_back(resizedRect(client).normalized());
        break;
    case DragBand: fb.outlines.push_back(bandRect(client)); break;
    case DragPoint:
        if (alive(m_dragConnection)) {
            const std::vector<Point> pts = m_dragConnection->drawnPoints();
            // Back to a drawn index, so that the line shown runs from the previous drawn point
            // through the pointer to the next. For bend 0 on a wire with a source these are points
            // 0 and 2.
            const int i = m_dragBend + (m_dragConnection->source() ? 1 : 0);
            if (i - 1 >= 0) fb.line.push_back(pts[i - 1]);
            fb.line.push_back(m_canvas.clientToCanvas(client));
            if (i + 1 < int(pts.size())) fb.line.push_back(pts[i + 1]);
            m_canvas.holdRepaints();
            fb.misleads = bendMisleads(client, false);
            m_canvas.releaseRepaints();
        }
        break;
    default: break;
    }
    m_feedback = fb;
    m_listener->dragFeedbackChanged();
}

void CanvasInteraction::finishCanvasDrag(Point client) {
    const DragKind kind = m_drag;
    m_feedback = DragFeedback();
    m_listener->dragFeedbackChanged();
    // Whatever the owner does in its drag handlers, the result lands as one repaint.
    m_canvas.holdRepaints();
    bool refused = false;
    switch (kind) {
    case DragMove: refused = moveMisleads(canvasDelta(client), true); break;
    // m_bandAdds was fixed when the band began, so releasing Shift or Ctrl during the drag changes
    // nothing.
    case DragBand: selectInside(bandRect(client), m_bandAdds); break;
    case DragResize:
        if (alive(m_dragObject)) {
            const Rect r = resizedRect(client);
            // The rectangle is passed on without normalizing: setBounds ignores a size of 0 or
            // less, so an object pulled past its opposite edge keeps its bounds.
            m_dragObject->setBounds(r.left(), r.top(), r.width(), r.height());
        }
        break;
    case DragPoint:
        if (alive(m_dragConnection)) refused = bendMisleads(client, true);
        break;
    default: break;
    }
    m_canvas.releaseRepaints();
    // The drag state is cleared before onDragEnd, so the listener is called with no drag running;
    // a refusal is reported last, once the old geometry is back.
    m_drag = DragNone;
    m_dragObject = nullptr;
    m_dragConnection = nullptr;
    m_dragBend = m_dragHandle = -1;
    m_listener->onDragEnd();
    m_listener->confinePointer(false);
    if (refused) m_listener->onMoveRefused(client);
}

bool CanvasInteraction::bendMisleads(Point client, bool keep) {
    Wire *w = m_dragConnection;
    const Point was = w->points(m_dragBend);
    // Judged against the wire without the new bend, or with the bend where
    // the press found it.
    SeemingContacts before;
    if (dropMisleads) {
        // Taking the bend out and putting it back at the same index keeps m_dragBend valid for the
        // steps below.
        if (m_bendInserted) w->removeBendPoint(m_dragBend);
        before = dropMisleads({}, w);
        if (m_bendInserted) w->insertBendPoint(m_dragBend, was);
    }
    w->setBendPoint(m_dragBend, m_canvas.clientToCanvas(client));
    // A bend on a foreign pin would end the wire's line there; a bend that
    // draws the wire across one misleads alike.
    bool misleads = foreignPinAt(client, w);
    // After the call m_refusal holds the contacts behind this verdict, and is empty when nothing
    // stood in the way.
    m_refusal.clear();
    if (misleads) m_refusal.insert({w, pinAt(client)});
    if (!misleads && dropMisleads) {
        // Only new contacts count, so a wire that already seemed to touch something can still be
        // edited.
        m_refusal = added(before, dropMisleads({}, w));
        misleads = !m_refusal.empty();
    }
    // A trial always restores the bend, a real drop only when refused. An inserted bend is removed
    // only on a refused drop, because after a trial the drag still needs it.
    if (!keep || misleads) w->setBendPoint(m_dragBend, was);
    if (keep && misleads && m_bendInserted) w->removeBendPoint(m_dragBend);
    return misleads;
}

void CanvasInteraction::abortDrag() {
    if (canvasDragActive()) {
        // The drag is completed at the last known pointer position rather than undone, and can
        // still be refused there like an ordinary drop.
        finishCanvasDrag(m_dragLast);
    } else if (m_drag == DragKnob) {
        m_drag = DragNone;
        m_dragObject = nullptr;
        m_listener->confinePointer(false);
    }
    m_captured = false;
    m_pressValid = false;
}

void CanvasInteraction::knobStep(Point client) {
    CanvasObject *knob = m_dragObject;
    // Checked on each step, because the knob or its track may have been removed since the drag
    // began.
    if (!alive(knob) || !knob->isActiveKnob() || !alive(knob->knobTrack)) return;
    const Point target = client + m_knobOffset;
    std::vector<Point> track = knob->knobTrack->drawnPoints();
    // Placement is worked out in client coordinates, where the pointer and m_knobOffset are, and
    // only the result is mapped back.
    for (Point &p : track) p = m_canvas.canvasToClient(p);
    const KnobPlacement at =
        knob->knobKind == KnobStep ? placeStepKnob(track, target) : placeSlideKnob(track, target);
    if (!at.valid) return;
    const Point c = m_canvas.clientToCanvas(at.point);
    // Uses the same integer halves as the centre in tryStartDrag, so rounding does not make the
    // knob creep: width 5 at left 8 has centre 10, and 10 - 2 is 8 again.
    knob->setBounds(c.x() - knob->width() / 2, c.y() - knob->height() / 2, knob->width(),
                    knob->height());
    knob->knobValue = at.value;
    knob->knobParent->repaintObject();
}

// ------------------------------------------------------- shared operations

std::vector<CanvasObject *> CanvasInteraction::movingObjects() const {
    // Children travel with their parent for the length of the move; collecting
    // them beside the selection leaves the selection itself untouched.
    std::vector<CanvasObject *> moving;
    std::unordered_set<const CanvasObject *> inMove;
    auto collect = [&](auto &&self, CanvasObject *o) -> void {
        // An object reached twice, as when a child is selected along with its parent, is listed
        // once; otherwise moveSelection would shift it by twice the offset.
        if (inMove.contains(o)) return;
        inMove.insert(o);
        moving.push_back(o);
        for (CanvasObject *c : o->childList()) self(self, c);
    };
    for (int i = 0; i < m_canvas.selectedObjectCount(); ++i)
        collect(collect, m_canvas.selectedObjects(i));
    return moving;
}

void CanvasInteraction::moveSelection(Point offset) {
    if (offset.isNull()) return;
    const std::vector<CanvasObject *> moving = movingObjects();
    if (moving.empty()) return;
    const std::unordered_set<const CanvasObject *> inMove(moving.begin(), moving.end());

    for (CanvasObject *o : moving)
        o->setBounds(o->left() + offset.x(), o->top() + offset.y(), o->width(), o->height());

    // Connections follow their ends by themselves; bend points move only when the
    // whole wire moves, so a wire to a part that stays keeps its shape.
    std::unordered_set<Wire *> done;
    for (CanvasObject *o : moving) {
        for (int k = 0; k < o->connectionCount(); ++k) {
            Wire *c = o->connections(k);
            // A wire between two moving objects is in both connection lists; without this its
            // bends would move twice, from 10 to 20 for an offset of 5.
            if (done.contains(c)) continue;
            done.insert(c);
            // A missing end is never in the set, so a wire with only one end keeps its bends in
            // place.
            if (!inMove.contains(c->source()) || !inMove.contains(c->destination())) continue;
            for (int b = 0; b < c->pointCount(); ++b) c->setBendPoint(b, c->points(b) + offset);
        }
    }
}

bool CanvasInteraction::moveMisleads(Point offset, bool keep) {
    if (offset.isNull()) return false;
    m_refusal.clear();
    if (!dropMisleads) {
        if (keep) moveSelection(offset);
        return false;
    }
    // Collected once and used for both readings, so the contacts before and after concern the same
    // objects.
    const std::vector<CanvasObject *> moving = movingObjects();
    const SeemingContacts before = dropMisleads(moving, nullptr);
    moveSelection(offset);
    m_refusal = added(before, dropMisleads(moving, nullptr));
    const bool misleads = !m_refusal.empty();
    // Moving back by the same offset restores every position and bend point
    // exactly: nothing is clamped on the way.
    if (!keep || misleads) moveSelection(-offset);
    return misleads;
}

bool CanvasInteraction::resizeSelectedBy(Point delta) {
    CanvasObject *o = m_canvas.singleSelectedObject();
    // Knobs are refused here just as hitTest denies them handles.
    if (!o || !(m_canvas.options & OptionCanDrag) || o->knobKind != KnobNone) return false;
    const int w = o->width() + delta.x(), h = o->height() + delta.y();
    // Shrinking to nothing is refused, so a width of 20 with a delta of -20 returns false and
    // changes nothing.
    if (w <= 0 || h <= 0) return false;
    o->setBounds(o->left(), o->top(), w, h);
    m_listener->scrollIntoView(o->boundsRect());
    return true;
}

bool CanvasInteraction::selectNeighbour(int key) {
    if (m_canvas.selectedObjectCount() != 1 || !(m_canvas.options & OptionCanSelect)) return false;
    const CanvasObject *from = m_canvas.selectedObjects(0);
    CanvasObject *best = nullptr;
    double bestScore = 0;
    for (int i = 0; i < m_canvas.objectCount(); ++i) {
        CanvasObject *o = m_canvas.objectAt(i);
        if (!o->visible() || o->selected()) continue;
        const int dx = o->left() - from->left(), dy = o->top() - from->top();
        // d is the distance in the direction of the key, negative for objects behind, and s is the
        // distance to the side; both are taken between top-left corners.
        int d = 0, s = 0;
        switch (key) {
        case Key::Left: d = -dx, s = dy; break;
        case Key::Right: d = dx, s = dy; break;
        case Key::Up: d = -dy, s = dx; break;
        case Key::Down: d = dy, s = dx; break;
        default: return false;
        }
        if (d < 0) continue;
        // Amounts to 1.25 * d + 8 * |s|, which strongly favours objects in line. For the right
        // key, one at (40, 0) scores 50 and beats a closer one at (10, 10) with 92.5. On a tie the
        // earlier object in the list stays.
        const double score = std::abs(d) + 8.0 * std::abs(s) + d / 4.0;
        if (!best || score < bestScore) {
            best = o;
            bestScore = score;
        }
    }
    // With nothing in that direction the selection stays as it is, yet the key still counts as
    // handled.
    if (!best) return true;
    m_canvas.clearSelection();
    selectOnly(best);
    m_listener->scrollIntoView(best->boundsRect());
    return true;
}

void CanvasInteraction::selectAll() {
    // A null rectangle tells selectInside to take everything.
    selectInside(Rect(), false);
}

void CanvasInteraction::selectInside(const Rect &canvasRect, bool add) {
    if (!(m_canvas.options & OptionCanSelect)) return;
    if (!add) m_canvas.clearSelection();
    const bool all = canvasRect.isNull();
    std::unordered_set<const CanvasObject *> children;
    // Children are gathered first so that they can be left out below: they move with their parent
    // without being selected.
    for (int i = 0; i < m_canvas.objectCount(); ++i)
        for (const CanvasObject *c : m_canvas.objectAt(i)->childList()) children.insert(c);
    for (int i = 0; i < m_canvas.objectCount(); ++i) {
        CanvasObject *o = m_canvas.objectAt(i);
        // Objects without area, such as pins and track ends, are skipped as well.
        if (!o->visible() || o->boundsRect().isEmpty() || children.contains(o)) continue;
        if (all || canvasRect.contains(o->boundsRect())) m_canvas.setSelected(o, true);
    }
    for (int i = 0; i < m_canvas.connectionCount(); ++i) {
        Wire *c = m_canvas.connectionAt(i);
        if (!c->visible()) continue;
        const std::vector<Point> pts = c->drawnPoints();
        if (pts.size() < 2) continue;
        // Every drawn point has to be inside, bends included, so a wire with one bend outside the
        // band is not selected.
        if (all || std::all_of(pts.begin(), pts.end(),
                               [&](const Point &p) { return canvasRect.contains(p); }))
            m_canvas.setSelected(c, true);
    }
}

void CanvasInteraction::deleteSelection() {
    if (!(m_canvas.options & OptionCanDelete)) return;
    // Always takes the first entry, because each removal shortens the list; the loops end only
    // because a removed item also leaves the selection.
    while (m_canvas.selectedConnectionCount() > 0)
        m_canvas.removeConnection(m_canvas.selectedConnections(0));
    while (m_canvas.selectedObjectCount() > 0) m_canvas.removeObject(m_canvas.selectedObjects(0));
}
