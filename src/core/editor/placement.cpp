#include "editor/placement.h"

#include "editor/false_contacts.h"

#include <algorithm>

Rect partFootprint(const Part *part) {
    Rect r = part->body->boundsRect();
    for (const CanvasObject *pin : part->pins)
        r = r.united(
            Rect(pin->left(), pin->top(), std::max(1, pin->width()), std::max(1, pin->height())));
    return r;
}

Point findFreeSpot(const std::vector<Rect> &taken, Size size, const Rect &visible, int gap) {
    // Grid steps of the gap: coarse enough to be quick with 43 parts on a big
    // view, fine enough that parts pack closely.
    const int step = std::max(1, gap);
    for (int y = visible.top() + gap; y + size.height() <= visible.bottom() + 1; y += step) {
        for (int x = visible.left() + gap; x + size.width() <= visible.right() + 1; x += step) {
            const Rect want(Point(x, y), size);
            const Rect padded = want.adjusted(-gap, -gap, gap, gap);
            const auto hit = std::find_if(taken.begin(), taken.end(),
                                          [&](const Rect &t) { return t.intersects(padded); });
            if (hit == taken.end()) return want.topLeft();
            // Skip past the part in the way rather than one step at a time.
            x = std::max(x, hit->right() + gap + 1 - step);
        }
    }
    return visible.topLeft();
}

void placeWhereFree(Circuit &circuit, Part *part, const Rect &visible) {
    if (!part) return;
    std::vector<Rect> taken;
    for (const PartEntry &e : circuit.parts())
        if (e.part != part) taken.push_back(partFootprint(e.part));
    const Rect own = partFootprint(part);
    const Point spot = findFreeSpot(taken, own.size(), visible);
    // The footprint may reach beyond the body (pins outside it): place by the
    // footprint, move by the body.
    const Point bodyOffset = part->body->boundsRect().topLeft() - own.topLeft();
    circuit.movePartTo(part->body, spot.x() + bodyOffset.x(), spot.y() + bodyOffset.y());
    nudgeOffFalseContacts(circuit, part);
}

void placeCentredAt(Circuit &circuit, Part *part, Point canvasPoint) {
    if (!part) return;
    const Rect body = part->body->boundsRect();
    const Rect own = partFootprint(part);
    // Keep every pin at non-negative coordinates, where the canvas scrolls to.
    const int minX = body.left() - own.left(), minY = body.top() - own.top();
    circuit.movePartTo(part->body, std::max(minX, canvasPoint.x() - body.width() / 2),
                       std::max(minY, canvasPoint.y() - body.height() / 2));
    nudgeOffFalseContacts(circuit, part);
}
