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
    return buttons == Button::Left &&
           !(mods & (Modifier::Shift | Modifier::Control | Modifier::Alt)) && !doubleClick;
}

// What `after` holds that `before` did not.
SeemingContacts added(const SeemingContacts &before, const SeemingContacts &after) {
    SeemingContacts out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(out, out.end()));
    return out;
}

double squared(Point a, Point b) {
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

const HitResult &CanvasInteraction::HitTestAt(Point client) {
    m_hit = HitTest(m_fc, client, LineTolerance);
    return m_hit;
}

bool CanvasInteraction::alive(const CanvasObject *o) const {
    if (!o) return false;
    for (int i = 0, n = m_fc.ObjectCount(); i < n; ++i)
        if (m_fc.ObjectAt(i) == o) return true;
    return false;
}

bool CanvasInteraction::alive(const Wire *c) const {
    return c && m_fc.IndexOfConnection(c) >= 0;
}

bool CanvasInteraction::foreignPinAt(Point client, const Wire *c) const {
    if (!PinAt) return false;
    const CanvasObject *pin = PinAt(client);
    return pin && pin != c->Source() && pin != c->Destination();
}

// ------------------------------------------------------------- selection

void CanvasInteraction::selectOnly(CanvasObject *o) {
    if (!(m_fc.Options & OptionCanSelect)) return;
    if (!(m_fc.Options & (OptionMultiSelect | OptionExtendedSelection))) {
        for (int i = m_fc.SelectedObjectCount() - 1; i >= 0; --i)
            if (m_fc.SelectedObjects(i) != o) m_fc.SetSelected(m_fc.SelectedObjects(i), false);
        while (m_fc.SelectedConnectionCount() > 0)
            m_fc.SetSelected(m_fc.SelectedConnections(0), false);
    }
    m_fc.SetSelected(o, true);
}

void CanvasInteraction::selectOnly(Wire *c) {
    if (!(m_fc.Options & OptionCanSelect)) return;
    if (!(m_fc.Options & (OptionMultiSelect | OptionExtendedSelection))) {
        while (m_fc.SelectedObjectCount() > 0) m_fc.SetSelected(m_fc.SelectedObjects(0), false);
        for (int i = m_fc.SelectedConnectionCount() - 1; i >= 0; --i)
            if (m_fc.SelectedConnections(i) != c)
                m_fc.SetSelected(m_fc.SelectedConnections(i), false);
    }
    m_fc.SetSelected(c, true);
}

void CanvasInteraction::selectAgain(CanvasObject *o) {
    selectOnly(o);
    if (!(m_fc.Options & OptionMultiSelect) || !(m_fc.Options & OptionCanSelect)) return;
    auto children = [this](auto &&self, CanvasObject *p) -> void {
        for (CanvasObject *c : p->ChildList()) {
            m_fc.SetSelected(c, true);
            self(self, c);
        }
    };
    children(children, o);
}

void CanvasInteraction::invertSelection(CanvasObject *o) {
    if (o->Selected())
        m_fc.SetSelected(o, false);
    else
        selectOnly(o);
}

void CanvasInteraction::invertSelection(Wire *c) {
    if (c->Selected())
        m_fc.SetSelected(c, false);
    else
        selectOnly(c);
}

// ------------------------------------------------------------------ press

void CanvasInteraction::Press(const CanvasMouse &m) {
    // A drag whose release never arrived is finished before anything new begins.
    if (m_drag != DragNone) AbortDrag();
    // The second press of a double-click takes no capture, so a modal dialog
    // opened by the double-click handler cannot leave the canvas captured.
    if (!m.doubleClick) m_captured = true;
    m_clickArmed = m.button == Button::Left && !m.doubleClick;

    bool handled = false;
    const KeyModifiers ignored = extended() ? Modifier::Alt : Modifier::Alt | Modifier::Control;
    if (m.button == Button::Left && !(m.modifiers & ignored)) {
        // Ctrl adds and removes like Shift in an editor's selection.
        const bool shift = m.modifiers & (Modifier::Shift | Modifier::Control);
        m_pressValid = true;
        m_pressPoint = m.pos;
        m_pressDouble = m.doubleClick;
        m_pressHit = HitTestAt(m.pos);
        const std::uint16_t code = m_pressHit.code;
        m_pressOnSelected =
            (code & HitOnObject) && m_pressHit.object && m_pressHit.object->Selected() && !shift;

        if (code & HitOnHandle) {
            tryStartDrag(m.buttons, m.modifiers, m.doubleClick);
            handled = CanvasDragActive();
        }
        if (!handled) {
            CanvasObject *obj = m_pressHit.object;
            if ((code & HitOnObject) && obj && obj->Selected() && !shift) {
                selectAgain(obj);
            } else if (code & HitSelectableMask) {
                if (!shift) m_fc.ClearSelection();
                if ((code & HitOnObject) && obj)
                    invertSelection(obj);
                else if (m_pressHit.connection)
                    invertSelection(m_pressHit.connection);
            } else if (extended() && !shift) {
                m_fc.ClearSelection(); // a press on empty canvas
            }
            if (code & HitOnKnob) {
                tryStartDrag(m.buttons, m.modifiers, m.doubleClick);
                handled = m_drag == DragKnob;
            }
        }
    }
    if (handled) return;
    if (m.doubleClick && m.button == Button::Left) m_listener->OnDblClick();
    m_listener->OnMouseDown(m);
}

// ------------------------------------------------------------------- move

void CanvasInteraction::Move(const CanvasMouse &m) {
    if (!m_captured) return;
    if (CanvasDragActive()) {
        m_dragLast = m.pos;
        setFeedback(m.pos);
        return;
    }
    if (m_drag == DragKnob) {
        m_dragLast = m.pos;
        knobStep(m.pos);
        return;
    }
    if (m.hasFocus && (m.buttons & Button::Left) && m_pressValid &&
        manhattan(m.pos, m_pressPoint) > kClickSlop)
        tryStartDrag(m.buttons, m.modifiers, m_pressDouble);
}

// ---------------------------------------------------------------- release

void CanvasInteraction::Release(const CanvasMouse &m) {
    m_captured = false;
    if (CanvasDragActive()) {
        finishCanvasDrag(m.pos);
    } else if (m_drag == DragKnob) {
        if (alive(m_dragObject)) knobStep(m.pos);
        m_drag = DragNone;
        m_dragObject = nullptr;
        m_listener->ConfinePointer(false);
    } else if (m_pressValid) {
        const HitResult h = HitTestAt(m.pos);
        const bool click = manhattan(m.pos, m_pressPoint) <= kClickSlop &&
                           h.object == m_pressHit.object && h.code == m_pressHit.code &&
                           (h.code & HitOnObject) && h.object;
        // A click, not a drag, on one of several selected objects keeps it alone.
        if (click && extended() && m_pressOnSelected && alive(h.object) &&
            m_fc.SelectedObjectCount() + m_fc.SelectedConnectionCount() > 1) {
            m_fc.ClearSelection();
            m_fc.SetSelected(h.object, true);
        }
        if (click) m_listener->OnObjectClick(h.object);
    }
    m_pressValid = false;
    m_pressOnSelected = false;
    m_pressHit = HitResult();
    const bool click = m_clickArmed && m.button == Button::Left && m.insideClient;
    if (m.button == Button::Left) m_clickArmed = false;
    if (click) m_listener->OnClick();
    m_listener->OnMouseUp(m);
}

// ------------------------------------------------------------------ drags

bool CanvasInteraction::tryStartDrag(MouseButtons buttons, KeyModifiers mods, bool doubleClick) {
    if (m_drag != DragNone) return false;
    const std::uint16_t code = m_pressHit.code;
    CanvasObject *obj = m_pressHit.object;
    Wire *con = m_pressHit.connection;
    if (extended() && !(code & (HitSelectableMask | HitOnHandle | HitOnKnob)) &&
        buttons == Button::Left && !(mods & Modifier::Alt) && !doubleClick) {
        m_bandAdds = mods & (Modifier::Shift | Modifier::Control);
        beginCanvasDrag(DragBand);
        return true;
    }
    if (!(m_fc.Options & OptionCanDrag)) return false;
    if (!plainLeft(buttons, mods, doubleClick)) return false;
    const Point at = m_fc.ClientToCanvas(m_pressPoint);

    if (code & HitOnHandle) {
        if (m_fc.SelectedObjectCount() == 1) {
            CanvasObject *target = m_fc.SelectedObjects(0);
            const int handle = HandleAt(target, at);
            if (handle < 0) return false;
            m_dragObject = target;
            m_dragHandle = handle;
            beginCanvasDrag(DragResize);
            return true;
        }
        if (!alive(con)) return false;
        const std::vector<Point> pts = con->DrawnPoints();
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
        m_dragBend = nearest - (con->Source() ? 1 : 0);
        m_bendInserted = false;
        beginCanvasDrag(DragPoint);
        return true;
    }
    if (code & HitOnKnob) {
        if (!obj || !obj->IsActiveKnob()) return false;
        m_drag = DragKnob;
        m_dragObject = obj;
        m_dragStart = m_dragLast = m_pressPoint;
        m_listener->ConfinePointer(true);
        const Point centre(obj->Left() + obj->Width() / 2, obj->Top() + obj->Height() / 2);
        m_knobOffset = m_fc.CanvasToClient(centre) - m_pressPoint;
        return true;
    }
    if ((code & HitOnObject) && obj && obj->Selected()) {
        beginCanvasDrag(DragMove);
        return true;
    }
    if ((code & HitOnLine) && con && con->Selected()) {
        if (PinAt && PinAt(m_pressPoint)) return false;
        const std::vector<Point> pts = con->DrawnPoints();
        if (pts.size() < 2) return false;
        double best = 0;
        int seg = -1;
        for (int i = 0; i + 1 < int(pts.size()); ++i) {
            const double d = DistanceToSegment(at, pts[i], pts[i + 1]);
            if (seg < 0 || d < best) {
                best = d;
                seg = i;
            }
        }
        const int bend = seg + 1 - (con->Source() ? 1 : 0);
        con->InsertBendPoint(bend, at);
        m_dragConnection = con;
        m_dragBend = bend;
        m_bendInserted = true;
        beginCanvasDrag(DragPoint);
        return true;
    }
    return false;
}

void CanvasInteraction::beginCanvasDrag(DragKind kind) {
    m_listener->ConfinePointer(true);
    m_drag = kind;
    m_dragStart = m_dragLast = m_pressPoint;
    m_listener->OnDragStart();
    setFeedback(m_pressPoint);
}

Point CanvasInteraction::canvasDelta(Point client) const {
    return m_fc.ClientToCanvas(client) - m_fc.ClientToCanvas(m_dragStart);
}

Rect CanvasInteraction::bandRect(Point client) const {
    return Rect(m_fc.ClientToCanvas(m_dragStart), m_fc.ClientToCanvas(client)).normalized();
}

Rect CanvasInteraction::resizedRect(Point client) const {
    const Point d = canvasDelta(client);
    int l = m_dragObject->Left(), t = m_dragObject->Top();
    int r = l + m_dragObject->Width(), b = t + m_dragObject->Height();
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
        for (int i = 0; i < m_fc.SelectedObjectCount(); ++i) {
            const CanvasObject *o = m_fc.SelectedObjects(i);
            if (o->Visible()) fb.outlines.push_back(o->BoundsRect().translated(d));
        }
        // Tried and taken back at once, so the outline warns before the drop.
        m_fc.LockRepaint();
        fb.misleads = moveMisleads(d, false);
        m_fc.UnlockRepaint();
        break;
    }
    case DragResize:
        if (alive(m_dragObject)) fb.outlines.push_back(resizedRect(client).normalized());
        break;
    case DragBand: fb.outlines.push_back(bandRect(client)); break;
    case DragPoint:
        if (alive(m_dragConnection)) {
            const std::vector<Point> pts = m_dragConnection->DrawnPoints();
            const int i = m_dragBend + (m_dragConnection->Source() ? 1 : 0);
            if (i - 1 >= 0) fb.line.push_back(pts[i - 1]);
            fb.line.push_back(m_fc.ClientToCanvas(client));
            if (i + 1 < int(pts.size())) fb.line.push_back(pts[i + 1]);
            m_fc.LockRepaint();
            fb.misleads = bendMisleads(client, false);
            m_fc.UnlockRepaint();
        }
        break;
    default: break;
    }
    m_feedback = fb;
    m_listener->DragFeedbackChanged();
}

void CanvasInteraction::finishCanvasDrag(Point client) {
    const DragKind kind = m_drag;
    m_feedback = DragFeedback();
    m_listener->DragFeedbackChanged();
    // Whatever the owner does in its drag handlers, the result lands as one repaint.
    m_fc.LockRepaint();
    bool refused = false;
    switch (kind) {
    case DragMove: refused = moveMisleads(canvasDelta(client), true); break;
    case DragBand: SelectInside(bandRect(client), m_bandAdds); break;
    case DragResize:
        if (alive(m_dragObject)) {
            const Rect r = resizedRect(client);
            m_dragObject->SetBounds(r.left(), r.top(), r.width(), r.height());
        }
        break;
    case DragPoint:
        if (alive(m_dragConnection)) refused = bendMisleads(client, true);
        break;
    default: break;
    }
    m_fc.UnlockRepaint();
    m_drag = DragNone;
    m_dragObject = nullptr;
    m_dragConnection = nullptr;
    m_dragBend = m_dragHandle = -1;
    m_listener->OnDragEnd();
    m_listener->ConfinePointer(false);
    if (refused) m_listener->OnMoveRefused(client);
}

bool CanvasInteraction::bendMisleads(Point client, bool keep) {
    Wire *w = m_dragConnection;
    const Point was = w->Points(m_dragBend);
    // Judged against the wire without the new bend, or with the bend where
    // the press found it.
    SeemingContacts before;
    if (DropMisleads) {
        if (m_bendInserted) w->RemoveBendPoint(m_dragBend);
        before = DropMisleads({}, w);
        if (m_bendInserted) w->InsertBendPoint(m_dragBend, was);
    }
    w->SetBendPoint(m_dragBend, m_fc.ClientToCanvas(client));
    // A bend on a foreign pin would end the wire's line there; a bend that
    // draws the wire across one misleads alike.
    bool misleads = foreignPinAt(client, w);
    m_refusal.clear();
    if (misleads) m_refusal.insert({w, PinAt(client)});
    if (!misleads && DropMisleads) {
        m_refusal = added(before, DropMisleads({}, w));
        misleads = !m_refusal.empty();
    }
    if (!keep || misleads) w->SetBendPoint(m_dragBend, was);
    if (keep && misleads && m_bendInserted) w->RemoveBendPoint(m_dragBend);
    return misleads;
}

void CanvasInteraction::AbortDrag() {
    if (CanvasDragActive()) {
        finishCanvasDrag(m_dragLast);
    } else if (m_drag == DragKnob) {
        m_drag = DragNone;
        m_dragObject = nullptr;
        m_listener->ConfinePointer(false);
    }
    m_captured = false;
    m_pressValid = false;
}

void CanvasInteraction::knobStep(Point client) {
    CanvasObject *knob = m_dragObject;
    if (!alive(knob) || !knob->IsActiveKnob() || !alive(knob->KnobTrack)) return;
    const Point target = client + m_knobOffset;
    std::vector<Point> track = knob->KnobTrack->DrawnPoints();
    for (Point &p : track) p = m_fc.CanvasToClient(p);
    const KnobPlacement at =
        knob->KnobKind == KnobStep ? PlaceStepKnob(track, target) : PlaceSlideKnob(track, target);
    if (!at.valid) return;
    const Point c = m_fc.ClientToCanvas(at.point);
    knob->SetBounds(c.x() - knob->Width() / 2, c.y() - knob->Height() / 2, knob->Width(),
                    knob->Height());
    knob->KnobValue = at.value;
    knob->KnobParent->RepaintObject();
}

// ------------------------------------------------------- shared operations

std::vector<CanvasObject *> CanvasInteraction::movingObjects() const {
    // Children travel with their parent for the length of the move; collecting
    // them beside the selection leaves the selection itself untouched.
    std::vector<CanvasObject *> moving;
    std::unordered_set<const CanvasObject *> inMove;
    auto collect = [&](auto &&self, CanvasObject *o) -> void {
        if (inMove.contains(o)) return;
        inMove.insert(o);
        moving.push_back(o);
        for (CanvasObject *c : o->ChildList()) self(self, c);
    };
    for (int i = 0; i < m_fc.SelectedObjectCount(); ++i) collect(collect, m_fc.SelectedObjects(i));
    return moving;
}

void CanvasInteraction::MoveSelection(Point offset) {
    if (offset.isNull()) return;
    const std::vector<CanvasObject *> moving = movingObjects();
    if (moving.empty()) return;
    const std::unordered_set<const CanvasObject *> inMove(moving.begin(), moving.end());

    for (CanvasObject *o : moving)
        o->SetBounds(o->Left() + offset.x(), o->Top() + offset.y(), o->Width(), o->Height());

    // Connections follow their ends by themselves; bend points move only when the
    // whole wire moves, so a wire to a part that stays keeps its shape.
    std::unordered_set<Wire *> done;
    for (CanvasObject *o : moving) {
        for (int k = 0; k < o->ConnectionCount(); ++k) {
            Wire *c = o->Connections(k);
            if (done.contains(c)) continue;
            done.insert(c);
            if (!inMove.contains(c->Source()) || !inMove.contains(c->Destination())) continue;
            for (int b = 0; b < c->PointCount(); ++b) c->SetBendPoint(b, c->Points(b) + offset);
        }
    }
}

bool CanvasInteraction::moveMisleads(Point offset, bool keep) {
    if (offset.isNull()) return false;
    m_refusal.clear();
    if (!DropMisleads) {
        if (keep) MoveSelection(offset);
        return false;
    }
    const std::vector<CanvasObject *> moving = movingObjects();
    const SeemingContacts before = DropMisleads(moving, nullptr);
    MoveSelection(offset);
    m_refusal = added(before, DropMisleads(moving, nullptr));
    const bool misleads = !m_refusal.empty();
    // Moving back by the same offset restores every position and bend point
    // exactly: nothing is clamped on the way.
    if (!keep || misleads) MoveSelection(-offset);
    return misleads;
}

bool CanvasInteraction::ResizeSelectedBy(Point delta) {
    CanvasObject *o = m_fc.SingleSelectedObject();
    if (!o || !(m_fc.Options & OptionCanDrag) || o->KnobKind != KnobNone) return false;
    const int w = o->Width() + delta.x(), h = o->Height() + delta.y();
    if (w <= 0 || h <= 0) return false;
    o->SetBounds(o->Left(), o->Top(), w, h);
    m_listener->ScrollIntoView(o->BoundsRect());
    return true;
}

bool CanvasInteraction::SelectNeighbour(int key) {
    if (m_fc.SelectedObjectCount() != 1 || !(m_fc.Options & OptionCanSelect)) return false;
    const CanvasObject *from = m_fc.SelectedObjects(0);
    CanvasObject *best = nullptr;
    double bestScore = 0;
    for (int i = 0; i < m_fc.ObjectCount(); ++i) {
        CanvasObject *o = m_fc.ObjectAt(i);
        if (!o->Visible() || o->Selected()) continue;
        const int dx = o->Left() - from->Left(), dy = o->Top() - from->Top();
        int d = 0, s = 0;
        switch (key) {
        case Key::Left: d = -dx, s = dy; break;
        case Key::Right: d = dx, s = dy; break;
        case Key::Up: d = -dy, s = dx; break;
        case Key::Down: d = dy, s = dx; break;
        default: return false;
        }
        if (d < 0) continue;
        const double score = std::abs(d) + 8.0 * std::abs(s) + d / 4.0;
        if (!best || score < bestScore) {
            best = o;
            bestScore = score;
        }
    }
    if (!best) return true;
    m_fc.ClearSelection();
    selectOnly(best);
    m_listener->ScrollIntoView(best->BoundsRect());
    return true;
}

void CanvasInteraction::SelectAll() {
    SelectInside(Rect(), false);
}

void CanvasInteraction::SelectInside(const Rect &canvasRect, bool add) {
    if (!(m_fc.Options & OptionCanSelect)) return;
    if (!add) m_fc.ClearSelection();
    const bool all = canvasRect.isNull();
    std::unordered_set<const CanvasObject *> children;
    for (int i = 0; i < m_fc.ObjectCount(); ++i)
        for (const CanvasObject *c : m_fc.ObjectAt(i)->ChildList()) children.insert(c);
    for (int i = 0; i < m_fc.ObjectCount(); ++i) {
        CanvasObject *o = m_fc.ObjectAt(i);
        if (!o->Visible() || o->BoundsRect().isEmpty() || children.contains(o)) continue;
        if (all || canvasRect.contains(o->BoundsRect())) m_fc.SetSelected(o, true);
    }
    for (int i = 0; i < m_fc.ConnectionCount(); ++i) {
        Wire *c = m_fc.ConnectionAt(i);
        if (!c->Visible()) continue;
        const std::vector<Point> pts = c->DrawnPoints();
        if (pts.size() < 2) continue;
        if (all || std::all_of(pts.begin(), pts.end(),
                               [&](const Point &p) { return canvasRect.contains(p); }))
            m_fc.SetSelected(c, true);
    }
}

void CanvasInteraction::DeleteSelection() {
    if (!(m_fc.Options & OptionCanDelete)) return;
    while (m_fc.SelectedConnectionCount() > 0) m_fc.RemoveConnection(m_fc.SelectedConnections(0));
    while (m_fc.SelectedObjectCount() > 0) m_fc.RemoveObject(m_fc.SelectedObjects(0));
}
