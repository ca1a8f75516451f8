/*
 * Turns mouse events and dialog answers into changes of the circuit. mouseUp() collects two pins
 * in m_pending, which lasts from one release to the next, and wires them; together with
 * mouseDown() it also works push buttons and keypad keys. Instrument windows are only named in
 * return values, for the caller to open or hide. The free functions work out what a deletion would
 * take and how to title the question.
 */
#include "editor/editing.h"

#include "canvas/vector_ops.h"
#include "editor/delete_texts.h"
#include "editor/false_contacts.h"

#include <cmath>
#include <unordered_set>

// The set counts a wire once however often it is met: a chosen wire between two chosen parts turns
// up three times but adds 1. Chosen wires are not checked for visibility here;
// deletableSelection() has already filtered its own.
int wiresDeletedWith(const std::vector<Part *> &parts, const std::vector<Wire *> &wires) {
    std::unordered_set<const Wire *> going(wires.begin(), wires.end());
    for (const Part *p : parts)
        for (const CanvasObject *pin : p->pins)
            for (int k = 0; k < pin->connectionCount(); ++k)
                if (pin->connections(k)->visible()) going.insert(pin->connections(k));
    return int(going.size());
}

// Selected objects that are no part's body are passed over.
DeletableSelection deletableSelection(const Circuit &c) {
    DeletableSelection s;
    const Canvas &canvas = c.canvas();
    for (int i = 0; i < canvas.selectedObjectCount(); ++i)
        if (Part *p = c.partOfBody(canvas.selectedObjects(i))) s.parts.push_back(p);
    for (int i = 0; i < canvas.selectedConnectionCount(); ++i)
        if (canvas.selectedConnections(i)->visible())
            s.wires.push_back(canvas.selectedConnections(i));
    return s;
}

// Both wire counts are needed: a lone part with wires on its pins, none of them chosen, still gets
// the short title.
std::string DeletableSelection::questionTitle() const {
    return deletion::questionTitle(parts.size(), wires.size(), wiresDeletedWith(parts, wires));
}

CanvasObject *Editing::pinAtPoint(Point client) const {
    const Canvas &canvas = m_circuit.canvas();
    // The reach below is in canvas units and grows as the zoom falls: at zoom 0.4, 3 / 0.4 = 7.5
    // is rounded up to 8 units.
    const Point p = canvas.clientToCanvas(client);
    // Zoomed out, a pin stays 3 pixels wide on screen rather than 3 units.
    const int near = canvas.zoom() < 1.0 ? int(std::ceil(3.0 / canvas.zoom())) : 3;
    const auto &parts = m_circuit.parts();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        for (CanvasObject *pin : it->part->pins)
            if (std::abs(pin->left() - p.x()) <= near && std::abs(pin->top() - p.y()) <= near)
                return pin;
    return nullptr;
}

// Cells are measured from the body's top left corner: an offset of (100, 60) gives column 1, row
// 2. One of the two can be -1 while the other is valid, so callers must check both.
std::pair<int, int> Editing::keyAtPoint(Point client, const Keypad *pad) const {
    const Point p = m_circuit.canvas().clientToCanvas(client);
    const int dx = p.x() - pad->body->left(), dy = p.y() - pad->body->top();
    // Tested in this order, so 135 falls in column 1.
    int col = -1, row = -1;
    if (dx >= 30 && dx <= 82)
        col = 0;
    else if (dx >= 83 && dx <= 135)
        col = 1;
    else if (dx >= 135 && dx <= 187)
        col = 2;
    else if (dx >= 188 && dx <= 240)
        col = 3;
    if (dy >= 4 && dy <= 29)
        row = 0;
    else if (dy >= 30 && dy <= 55)
        row = 1;
    else if (dy >= 56 && dy <= 81)
        row = 2;
    else if (dy >= 82 && dy <= 107)
        row = 3;
    return {col, row};
}

void Editing::mouseDown(Point client, CanvasObject *object, std::uint16_t hitCode) {
    Part *part = m_circuit.partOfBody(object);
    if (!part) return;
    if (auto *b = partAs<PushButton>(part)) {
        // A press on a wire is left to the wire, even where it lies over the button.
        if (hitCode & HitOnConnectionMask) return;
        // `closed` is the state of the contact, not of the button: at rest it equals
        // normallyClosed. Both branches therefore press only a button that is at rest, and a
        // repeated press does nothing.
        if (!b->normallyClosed && !b->closed)
            m_circuit.setButtonPressed(b, true);
        else if (b->normallyClosed && b->closed)
            m_circuit.setButtonPressed(b, true);
    } else if (auto *k = partAs<Keypad>(part)) {
        if (hitCode & HitOnConnectionMask) return;
        const auto [col, row] = keyAtPoint(client, k);
        if (col < 0 || row < 0) return;
        // Keys are numbered down the columns: column 1, row 2 is key 6. mouseUp() must use the
        // same formula to release the key pressed here.
        m_circuit.setKeyPressed(k, col * 4 + row, true);
    }
}

// Wiring and releasing are separate jobs: a refused wire must not leave a button or key held down,
// so the second half runs regardless.
bool Editing::mouseUp(Point client, CanvasObject *object) {
    // Wiring: two releases on two different pins make a straight wire from the
    // first to the second, unless the two are already wired either way or the
    // line would pass over a third pin and look joined to it.
    bool wireMade = true;
    if (CanvasObject *pin = pinAtPoint(client)) {
        // The count is 0 or 1 here, because a second pin is dealt with before this block ends; the
        // two-element array cannot overrun.
        m_pending[m_pendingCount++] = pin;
        if (m_pendingCount == 2) {
            if (m_pending[1] == m_pending[0]) {
                // A second release on the same pin keeps it as the first end instead of starting
                // over.
                m_pendingCount = 1;
            } else {
                // Pins already joined get no second wire, yet this is not reported as a refusal.
                if (!containsItem(m_pending[0]->joinedObjectList(), m_pending[1])) {
                    Canvas &canvas = m_circuit.canvas();
                    Wire *w = canvas.newConnection(m_pending[0], m_pending[1], 0, 0);
                    w->setStyle(WireStraight);
                    // The wire has to be on the canvas, with its style set, before its line can be
                    // tested against the pins; it is taken off again if it touches one.
                    if (!falseContactsOf(m_circuit, {}, w).empty()) {
                        canvas.removeConnection(w);
                        wireMade = false;
                    }
                }
                forgetPendingPins();
            }
        }
    } else {
        // A release away from any pin drops the first end.
        forgetPendingPins();
    }

    Part *part = m_circuit.partOfBody(object);
    if (!part) return wireMade;
    if (auto *b = partAs<PushButton>(part)) {
        // The mirror of mouseDown(): acts only when the contact is away from its rest state.
        if (b->normallyClosed && !b->closed)
            m_circuit.setButtonPressed(b, false);
        else if (!b->normallyClosed && b->closed)
            m_circuit.setButtonPressed(b, false);
    } else if (auto *k = partAs<Keypad>(part)) {
        // The key under the pointer now, not necessarily the one pressed.
        const auto [col, row] = keyAtPoint(client, k);
        if (col >= 0 && row >= 0) m_circuit.setKeyPressed(k, col * 4 + row, false);
    }
    return wireMade;
}

// A toggle switch acts at once, while the two instruments only have their window named for the
// caller.
PendingWindow Editing::objectClick(CanvasObject *object, Point pointer) {
    Part *part = m_circuit.partOfBody(object);
    if (!part) return WindowNone;
    if (auto *s = partAs<ToggleSwitch>(part)) {
        m_circuit.setSwitchClosed(s, !s->closed);
        return WindowNone;
    }
    if (part->kind == PartClass::Oscilloscope || part->kind == PartClass::AudioAnalyser) {
        if (pinAtPoint(pointer)) return WindowNone; // the click was meant for wiring
        return part->kind == PartClass::Oscilloscope ? WindowOscilloscope : WindowAudioAnalyser;
    }
    return WindowNone;
}

// Selected wires take precedence over selected objects: if wires are selected but no single one
// results, the answer is Nothing even when a part is selected too. Each output is written only
// along with its matching answer.
Editing::DoubleClick Editing::doubleClickTarget(Wire **wire, Part **part) const {
    const Canvas &canvas = m_circuit.canvas();
    if (canvas.selectedConnectionCount() > 0) {
        Wire *c = canvas.singleSelectedConnection();
        if (!c) return DoubleClick::Nothing;
        *wire = c;
        return DoubleClick::WireStyle;
    }
    if (canvas.selectedObjectCount() > 0) {
        Part *p = m_circuit.partOfBody(canvas.singleSelectedObject());
        if (!p) return DoubleClick::Nothing;
        *part = p;
        return DoubleClick::DeletePart;
    }
    return DoubleClick::Nothing;
}

int Editing::radioForStyle(std::uint8_t style) {
    switch (style) {
    case WireStraight: return 0;
    case WireElbowHorizontal: return 1;
    case WireElbowVertical: return 2;
    default: return -1;
    }
}

void Editing::applyWireDialog(Wire *wire, WireDialogAnswer answer, int chosenStyle) {
    // The wire may have gone while the dialog was open, so the canvas is asked whether it still
    // holds it.
    if (!wire || !m_circuit.canvas().contains(wire)) return;
    if (answer == WireDialogAnswer::Restyle) {
        // The order must match radioForStyle(). Its -1, for a style without a radio button, fails
        // the range check below and leaves the wire as it was.
        static const std::uint8_t styles[3] = {WireStraight, WireElbowHorizontal,
                                               WireElbowVertical};
        if (chosenStyle >= 0 && chosenStyle < 3) wire->setStyle(styles[chosenStyle]);
    } else if (answer == WireDialogAnswer::Delete) {
        m_circuit.canvas().removeConnection(wire);
    }
}

PendingWindow Editing::deletePart(Part *part) {
    if (m_circuit.indexOfPart(part) < 0) return WindowNone;
    // Slot and kind are read first because the part must not be used once it is deleted.
    const bool inSlot = m_circuit.slotOf(part) >= 0;
    const PartClass k = part->kind;
    forgetPendingPins();
    m_circuit.deletePart(part);
    // Only a part that held its palette slot has a window to hide.
    if (!inSlot) return WindowNone;
    return k == PartClass::Oscilloscope    ? WindowOscilloscope
           : k == PartClass::AudioAnalyser ? WindowAudioAnalyser
                                           : WindowNone;
}
