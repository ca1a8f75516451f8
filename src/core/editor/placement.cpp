#include "editor/placement.h"

#include "editor/false_contacts.h"

#include <algorithm>

QRect partFootprint(const Part *part) {
    QRect r = part->Body->BoundsRect();
    for (const CanvasObject *pin : part->Pins)
        r = r.united(
            QRect(pin->Left(), pin->Top(), std::max(1, pin->Width()), std::max(1, pin->Height())));
    return r;
}

QPoint findFreeSpot(const std::vector<QRect> &taken, QSize size, const QRect &visible, int gap) {
    // Grid steps of the gap: coarse enough to be quick with 43 parts on a big
    // view, fine enough that parts pack closely.
    const int step = std::max(1, gap);
    for (int y = visible.top() + gap; y + size.height() <= visible.bottom() + 1; y += step) {
        for (int x = visible.left() + gap; x + size.width() <= visible.right() + 1; x += step) {
            const QRect want(QPoint(x, y), size);
            const QRect padded = want.adjusted(-gap, -gap, gap, gap);
            const auto hit = std::find_if(taken.begin(), taken.end(),
                                          [&](const QRect &t) { return t.intersects(padded); });
            if (hit == taken.end()) return want.topLeft();
            // Skip past the part in the way rather than one step at a time.
            x = std::max(x, hit->right() + gap + 1 - step);
        }
    }
    return visible.topLeft();
}

void placeWhereFree(Circuit &circuit, Part *part, const QRect &visible) {
    if (!part) return;
    std::vector<QRect> taken;
    for (const PartEntry &e : circuit.parts())
        if (e.part != part) taken.push_back(partFootprint(e.part));
    const QRect own = partFootprint(part);
    const QPoint spot = findFreeSpot(taken, own.size(), visible);
    // The footprint may reach beyond the body (pins outside it): place by the
    // footprint, move by the body.
    const QPoint bodyOffset = part->Body->BoundsRect().topLeft() - own.topLeft();
    circuit.movePartTo(part->Body, spot.x() + bodyOffset.x(), spot.y() + bodyOffset.y());
    nudgeOffFalseContacts(circuit, part);
}

void placeCentredAt(Circuit &circuit, Part *part, QPoint canvasPoint) {
    if (!part) return;
    const QRect body = part->Body->BoundsRect();
    const QRect own = partFootprint(part);
    // Keep every pin at non-negative coordinates, where the canvas scrolls to.
    const int minX = body.left() - own.left(), minY = body.top() - own.top();
    circuit.movePartTo(part->Body, std::max(minX, canvasPoint.x() - body.width() / 2),
                       std::max(minY, canvasPoint.y() - body.height() / 2));
    nudgeOffFalseContacts(circuit, part);
}
