#include "editor/false_contacts.h"

#include "canvas/hit_test.h"
#include "canvas/vector_ops.h"
#include "editor/placement.h"

#include <algorithm>
#include <unordered_set>

namespace {
bool isPin(const CanvasObject *o) {
    return o && o->record != nullptr;
}

// The wires a student sees joining two pins; a potentiometer's hidden track is
// none of them.
bool isCircuitWire(const Wire *w) {
    return w->visible() && isPin(w->source()) && isPin(w->destination());
}

bool crosses(const std::vector<PointF> &stroke, const CanvasObject *pin) {
    const PointF p(pin->left(), pin->top());
    for (int i = 0; i + 1 < int(stroke.size()); ++i)
        if (distanceToSegment(p, stroke[i], stroke[i + 1]) <= FalseContactReach) return true;
    return stroke.size() == 1 && distanceToSegment(p, stroke[0], stroke[0]) <= FalseContactReach;
}

bool endsAt(const Wire *w, const CanvasObject *pin) {
    return w->source() == pin || w->destination() == pin;
}

bool onEachOther(const CanvasObject *a, const CanvasObject *b) {
    return std::abs(a->left() - b->left()) <= PinOnPinReach &&
           std::abs(a->top() - b->top()) <= PinOnPinReach;
}
} // namespace

SeemingContacts falseContactsOf(const Circuit &circuit, const std::vector<CanvasObject *> &moving,
                                const Wire *reshaped) {
    const Canvas &canvas = circuit.canvas();
    std::unordered_set<const CanvasObject *> inMove;
    auto collect = [&](auto &&self, const CanvasObject *o) -> void {
        if (inMove.contains(o)) return;
        inMove.insert(o);
        for (const CanvasObject *c : o->childList()) self(self, c);
    };
    for (const CanvasObject *o : moving) collect(collect, o);

    std::vector<const CanvasObject *> allPins, movingPins, stillPins;
    for (const PartEntry &e : circuit.parts())
        for (const CanvasObject *pin : e.part->pins) {
            allPins.push_back(pin);
            (inMove.contains(pin) ? movingPins : stillPins).push_back(pin);
        }

    SeemingContacts out;
    // Two pins that move together keep their distance: only a moving pin and
    // one that stays can come to lie on each other.
    for (const CanvasObject *pin : movingPins)
        for (const CanvasObject *other : stillPins)
            if (onEachOther(pin, other) && !containsItem(pin->joinedObjectList(), other))
                out.insert({other, pin});
    for (int i = 0; i < canvas.connectionCount(); ++i) {
        const Wire *w = canvas.connectionAt(i);
        if (!isCircuitWire(w)) continue;
        const bool wireMoves =
            w == reshaped || inMove.contains(w->source()) || inMove.contains(w->destination());
        // Most pins lie far from most wires: the wire's repaint box, which
        // holds its stroke with room to spare, rules them out.
        const Rect box = w->boundsRect();
        const std::vector<PointF> stroke = strokedLine(w);
        for (const CanvasObject *pin : allPins) {
            if (!box.contains(Point(pin->left(), pin->top()))) continue;
            if (endsAt(w, pin) || (!wireMoves && !inMove.contains(pin))) continue;
            if (crosses(stroke, pin)) out.insert({w, pin});
        }
    }
    return out;
}

bool anyPinOnPin(const SeemingContacts &contacts) {
    return std::any_of(contacts.begin(), contacts.end(), [](const auto &c) {
        return dynamic_cast<const CanvasObject *>(c.first) != nullptr;
    });
}

void nudgeOffFalseContacts(Circuit &circuit, Part *part) {
    if (!part) return;
    const std::vector<CanvasObject *> moving{part->body};
    if (falseContactsOf(circuit, moving).empty()) return;
    const Point home = part->body->boundsRect().topLeft();
    // Nearest first, so the part lands as close as it can to where it was
    // put; never with a pin at negative coordinates, where the canvas cannot
    // scroll.
    std::vector<Point> steps;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            if (dx || dy) steps.emplace_back(dx, dy);
    std::stable_sort(steps.begin(), steps.end(), [](Point a, Point b) {
        return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
    });
    const Rect foot = partFootprint(part);
    // Nor onto another part, unless it was put there to begin with.
    std::vector<Rect> others;
    for (const PartEntry &e : circuit.parts())
        if (e.part != part) others.push_back(partFootprint(e.part));
    auto covers = [&](const Rect &r) {
        return std::any_of(others.begin(), others.end(),
                           [&](const Rect &o) { return o.intersects(r); });
    };
    const bool coveredAlready = covers(foot);
    for (const Point step : steps) {
        const Point d(step.x() * 5, step.y() * 5);
        if (foot.left() + d.x() < 0 || foot.top() + d.y() < 0) continue;
        if (!coveredAlready && covers(foot.translated(d))) continue;
        circuit.movePartTo(part->body, home.x() + d.x(), home.y() + d.y());
        if (falseContactsOf(circuit, moving).empty()) return;
    }
    circuit.movePartTo(part->body, home.x(), home.y());
}
