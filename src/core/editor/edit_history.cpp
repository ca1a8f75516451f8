/*
 * Turns pairs of circuit snapshots into steps and replays them in either direction. begin()
 * captures one layout and end() another; diff() keeps what differs, and the step then joins the
 * top of the stack or is pushed onto it. undo() and redo() hand a step to apply(), which edits the
 * circuit by places in its part and wire lists, so a step only fits the layout it left or found.
 * m_index splits the stack: steps below it can be undone, those from it onward redone.
 */
#include "editor/edit_history.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The slot a part is recreated from: its own, or for a part that lost it, the
// first slot of its class.
std::pair<int, bool> slotFor(const Circuit &c, const Part *p) {
    // The flag travels with the slot because restorePart() is given both when the part is
    // recreated. {-1, false} results when the part has no slot and no palette item has its class.
    const int own = c.slotOf(p);
    if (own >= 0) return {own, true};
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == p->kind) return {s, false};
    return {-1, false};
}

// Replaces the bend points as a whole. Removal runs from the last index down, so it needs no
// account of shifting indices.
void setPoints(Wire *w, const std::vector<Point> &points) {
    while (w->pointCount() > 0) w->removeBendPoint(w->pointCount() - 1);
    for (const Point &p : points) w->appendBendPoint(p);
}

// Moves go through the circuit, not straight to the body, and each call is skipped when its half
// already matches, so a pure resize never calls movePartTo().
void placeBody(Circuit &c, Part *p, const Rect &r) {
    CanvasObject *b = p->body;
    if (b->left() != r.left() || b->top() != r.top()) c.movePartTo(b, r.left(), r.top());
    if (b->width() != r.width() || b->height() != r.height())
        b->setBounds(r.left(), r.top(), r.width(), r.height());
}

// -1 is the same mark the change records use for "does not exist in that layout".
template <typename K> int placeOf(const std::unordered_map<K, int> &places, K key) {
    const auto it = places.find(key);
    return it == places.end() ? -1 : it->second;
}

// The places of what is left unmatched, in ascending order, so a step lists
// what went away the same way every time.
template <typename K> std::vector<int> leftPlaces(const std::unordered_map<K, int> &places) {
    std::vector<int> out;
    out.reserve(places.size());
    for (const auto &entry : places) out.push_back(entry.second);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ----------------------------------------------------------------- layout

EditHistory::Layout EditHistory::capture(const Circuit &c) {
    Layout l;
    l.parts.reserve(c.partCount());
    // Maps a pin to its part's place and its index on that part. Wire ends are stored as these
    // numbers because they still hold after a part is deleted and recreated as a new object.
    std::unordered_map<const CanvasObject *, std::pair<int, int>> pinOwners;
    for (int i = 0; i < c.partCount(); ++i) {
        const Part *p = c.partAt(i);
        const auto [slot, owns] = slotFor(c, p);
        l.parts.push_back({p, slot, owns, p->body->boundsRect()});
        for (int j = 0; j < p->pinCount(); ++j) pinOwners[p->pins[j]] = {i, j};
    }
    const Canvas &canvas = c.canvas();
    for (int k = 0; k < canvas.connectionCount(); ++k) {
        const Wire *w = canvas.connectionAt(k);
        const auto owner = [&](const CanvasObject *o) {
            const auto it = pinOwners.find(o);
            return it == pinOwners.end() ? std::pair<int, int>(-1, -1) : it->second;
        };
        const auto s = owner(w->source());
        const auto d = owner(w->destination());
        if (s.first < 0 || d.first < 0) continue; // the potentiometer's track
        // A wire's place counts pin-to-pin wires only, so it can lag behind k: if connection 0 is
        // skipped, connection 1 gets place 0. apply() converts back before it moves a wire.
        l.wires.push_back({w, {s.first, s.second, d.first, d.second}, w->style(), w->pointList()});
    }
    return l;
}

// Pointers serve as identity here: a part or wire found in both layouts is the same one. Before A,
// B, C and after A, C, D, with nothing moved, gives D as {-1, 2} and B as {1, -1}. C slid from 2
// to 1 but gets no entry, since replaying the other two puts it back.
EditHistory::Step EditHistory::diff(const Layout &before, const Layout &after) {
    Step s;
    s.partsBefore = int(before.parts.size());
    s.wiresBefore = int(before.wires.size());
    s.partsAfter = int(after.parts.size());
    s.wiresAfter = int(after.wires.size());

    std::unordered_map<const Part *, int> partWas;
    for (int i = 0; i < s.partsBefore; ++i) partWas[before.parts[i].part] = i;
    for (int i = 0; i < s.partsAfter; ++i) {
        const PartState &now = after.parts[i];
        const int j = placeOf(partWas, now.part);
        if (j < 0) {
            s.parts.push_back({-1, i, {}, now});
            continue;
        }
        // Matched entries leave the map, so what remains after the loop is what was deleted.
        partWas.erase(now.part);
        if (before.parts[j].body != now.body) s.parts.push_back({j, i, before.parts[j], now});
    }
    for (int j : leftPlaces(partWas)) s.parts.push_back({j, -1, before.parts[j], {}});

    std::unordered_map<const Wire *, int> wireWas;
    for (int i = 0; i < s.wiresBefore; ++i) wireWas[before.wires[i].wire] = i;
    for (int i = 0; i < s.wiresAfter; ++i) {
        const WireState &now = after.wires[i];
        const int j = placeOf(wireWas, now.wire);
        if (j < 0) {
            s.wires.push_back({-1, i, {}, now});
            continue;
        }
        wireWas.erase(now.wire);
        const WireState &was = before.wires[j];
        if (was.style != now.style || was.points != now.points) s.wires.push_back({j, i, was, now});
    }
    for (int j : leftPlaces(wireWas)) s.wires.push_back({j, -1, before.wires[j], {}});
    s.text = describe(s);
    return s;
}

// Means that nothing appeared or went, so places are the same before and after. Wire style changes
// and bend points count as geometry here too.
bool EditHistory::Step::geometryOnly() const {
    for (const PartChange &p : parts)
        if (p.before < 0 || p.after < 0) return false;
    for (const WireChange &w : wires)
        if (w.before < 0 || w.after < 0) return false;
    return true;
}

// The order of the tests at the end ranks the names, since one step can set several flags.
// Deleting a wired part sets both partGone and wireGone and must read as the part's deletion;
// dragging a left edge changes corner and size and reads as a resize.
std::string EditHistory::describe(const Step &s) {
    bool partGone = false, partNew = false, wireGone = false, wireNew = false;
    bool resized = false, moved = false, styled = false, bent = false;
    for (const PartChange &p : s.parts) {
        partGone |= p.after < 0;
        partNew |= p.before < 0;
        if (p.before >= 0 && p.after >= 0) {
            resized |= p.was.body.size() != p.now.body.size();
            moved |= p.was.body.topLeft() != p.now.body.topLeft();
        }
    }
    for (const WireChange &w : s.wires) {
        wireGone |= w.after < 0;
        wireNew |= w.before < 0;
        if (w.before >= 0 && w.after >= 0) {
            styled |= w.was.style != w.now.style;
            bent |= w.was.points != w.now.points;
        }
    }
    if (partGone) return "删除元件";
    if (partNew) return "放置元件";
    if (wireNew) return "连线";
    if (wireGone) return "删除连线";
    if (resized) return "调整大小";
    if (moved) return "移动";
    if (styled) return "连线样式";
    if (bent) return "拐点";
    return {};
}

// ------------------------------------------------------------------ stack

void EditHistory::begin() {
    // Without this, the new snapshot would already contain the open action's changes, and they
    // could never be undone.
    if (m_open) end();
    m_before = capture(m_circuit);
    m_open = true;
}

bool EditHistory::end(int mergeKey) {
    if (!m_open) return false;
    // Cleared before listeners are told, so none of them finds the action still open.
    m_open = false;
    Step s = diff(m_before, capture(m_circuit));
    m_before = Layout();
    // An action that changed nothing leaves the stack alone, including the steps that could be
    // redone, and notifies nobody.
    if (s.parts.empty() && s.wires.empty()) return false;
    s.mergeKey = mergeKey;
    m_steps.resize(m_index); // a new edit ends what could be redone
    // Must follow the cut above: only then is the top of the stack the step that led to the layout
    // this action began with.
    if (!tryMerge(s)) {
        m_steps.push_back(std::move(s));
        // The 501st step pushes out the oldest. m_index is taken from the size afterwards, so it
        // stays right in either case.
        if (int(m_steps.size()) > MaxSteps) m_steps.erase(m_steps.begin());
    }
    m_index = int(m_steps.size());
    tellChanged();
    return true;
}

// Keeps the top step's `was` and takes over the new `now`: moves from x 10 to 11 and from 11 to 12
// become one from 10 to 12, undone at once. Places can be compared because neither step adds or
// removes anything. All checks come before the first write, so a refusal leaves the top step
// untouched.
bool EditHistory::tryMerge(const Step &s) {
    if (s.mergeKey == 0 || m_steps.empty() || !s.geometryOnly()) return false;
    Step &top = m_steps.back();
    if (top.mergeKey != s.mergeKey || !top.geometryOnly()) return false;
    if (top.parts.size() != s.parts.size() || top.wires.size() != s.wires.size()) return false;
    for (std::size_t i = 0; i < s.parts.size(); ++i)
        if (top.parts[i].after != s.parts[i].before) return false;
    for (std::size_t i = 0; i < s.wires.size(); ++i)
        if (top.wires[i].after != s.wires[i].before) return false;
    for (std::size_t i = 0; i < s.parts.size(); ++i) top.parts[i].now = s.parts[i].now;
    for (std::size_t i = 0; i < s.wires.size(); ++i) top.wires[i].now = s.wires[i].now;
    // Named afresh, since a move joined by a resize now reads as a resize.
    top.text = describe(top);
    return true;
}

std::string EditHistory::undoText() const {
    return canUndo() ? m_steps[m_index - 1].text : std::string();
}

std::string EditHistory::redoText() const {
    return canRedo() ? m_steps[m_index].text : std::string();
}

bool EditHistory::undo() {
    // Whatever the open action changed becomes a step first, and is then the one undone.
    if (m_open) end();
    if (!canUndo()) return false;
    // When apply() refuses, it has already cleared the stack and set m_index to 0, so the index
    // must not be lowered.
    if (!apply(m_steps[m_index - 1], false)) return false;
    --m_index;
    tellChanged();
    return true;
}

bool EditHistory::redo() {
    // If the open action changed anything, ending it drops the steps ahead, and there is nothing
    // left to redo.
    if (m_open) end();
    if (!canRedo()) return false;
    if (!apply(m_steps[m_index], true)) return false;
    ++m_index;
    tellChanged();
    return true;
}

// An open action is dropped unrecorded, so the end() that follows it returns false.
void EditHistory::clear() {
    m_steps.clear();
    m_index = 0;
    m_open = false;
    m_before = Layout();
    tellChanged();
}

void EditHistory::tellChanged() {
    changed.notify();
}

// ----------------------------------------------------------------- replay

bool EditHistory::apply(const Step &s, bool forward) {
    // From the layout the step left (undo) or found (redo) to the other one.
    const Layout now = capture(m_circuit);
    const int partsFrom = forward ? s.partsBefore : s.partsAfter;
    const int wiresFrom = forward ? s.wiresBefore : s.wiresAfter;
    if (int(now.parts.size()) != partsFrom || int(now.wires.size()) != wiresFrom) {
        // Changed behind the history's back: its places no longer name the same things.
        clear();
        return false;
    }
    // These let one body serve both directions. A deletion {2, -1} has `from` 2 and `to` -1 on
    // redo, so the part goes; on undo the two swap, and it comes back at place 2.
    auto from = [forward](const auto &c) { return forward ? c.before : c.after; };
    auto to = [forward](const auto &c) { return forward ? c.after : c.before; };
    auto target = [forward](const auto &c) -> const auto & {
        return forward ? c.now : c.was;
    };

    Canvas &canvas = m_circuit.canvas();
    // Paired with releaseRepaints() at the end; a return added in between would leave repaints
    // held.
    canvas.holdRepaints();
    // Geometry first, while every place still names what it named.
    for (const PartChange &c : s.parts)
        if (from(c) >= 0 && to(c) >= 0)
            placeBody(m_circuit, m_circuit.partAt(from(c)), target(c).body);
    for (const WireChange &c : s.wires) {
        if (from(c) < 0 || to(c) < 0) continue;
        // Looked up by place in the fresh capture, not through the step's own pointer, which may
        // name a wire since deleted and recreated.
        auto *w = const_cast<Wire *>(now.wires[from(c)].wire);
        if (w->style() != target(c).style) w->setStyle(target(c).style);
        if (w->pointList() != target(c).points) setPoints(w, target(c).points);
    }

    // Then what goes, from the back, so the places still to come stay valid.
    std::vector<int> goneWires, goneParts;
    for (const WireChange &c : s.wires)
        if (to(c) < 0) goneWires.push_back(from(c));
    for (const PartChange &c : s.parts)
        if (to(c) < 0) goneParts.push_back(from(c));
    std::sort(goneWires.rbegin(), goneWires.rend());
    // With places 2 and 4 to go, 4 is deleted first; the other way round, the part at 4 would have
    // slid to 3.
    std::sort(goneParts.rbegin(), goneParts.rend());
    // Wires go before parts because deleting a part takes its wires along, and the pointers held
    // in `now` would then be stale.
    for (int i : goneWires) canvas.removeConnection(const_cast<Wire *>(now.wires[i].wire));
    for (int i : goneParts) m_circuit.deletePart(m_circuit.partAt(i));

    // Then what comes, from the front, each into its own place.
    std::vector<const PartChange *> newParts;
    std::vector<const WireChange *> newWires;
    for (const PartChange &c : s.parts)
        if (from(c) < 0) newParts.push_back(&c);
    for (const WireChange &c : s.wires)
        if (from(c) < 0) newWires.push_back(&c);
    // Ascending order matters because `to` counts in the finished list: for new places 1 and 3,
    // place 3 is only right once 1 is filled.
    std::sort(newParts.begin(), newParts.end(),
              [&](const PartChange *a, const PartChange *b) { return to(*a) < to(*b); });
    std::sort(newWires.begin(), newWires.end(),
              [&](const WireChange *a, const WireChange *b) { return to(*a) < to(*b); });
    for (const PartChange *c : newParts) {
        const PartState &p = target(*c);
        Part *part = m_circuit.restorePart(p.slot, to(*c), p.ownsSlot);
        if (part) placeBody(m_circuit, part, p.body);
    }
    if (!newWires.empty()) {
        // Raw connection positions of the pin-to-pin wires now in place.
        std::vector<const Wire *> order;
        for (const WireState &w : capture(m_circuit).wires) order.push_back(w.wire);
        for (const WireChange *c : newWires) {
            const WireState &w = target(*c);
            // The ends are places in the layout being restored, so the parts must all have gone or
            // come back before this point.
            CanvasObject *a = m_circuit.pinAt(w.ends.srcPart, w.ends.srcPin);
            CanvasObject *b = m_circuit.pinAt(w.ends.dstPart, w.ends.dstPin);
            if (!a || !b) continue;
            Wire *made = canvas.newConnection(a, b, 0, 0);
            made->setStyle(w.style);
            setPoints(made, w.points);
            const int k = to(*c);
            // Translates a place among pin-to-pin wires into a raw position. With a skipped track
            // at raw 0 and wires at raw 1 and 2, place 1 means raw 2. A place past the end of
            // `order` takes the last position.
            const int raw = k < int(order.size()) ? canvas.indexOfConnection(order[k])
                                                  : canvas.connectionCount() - 1;
            canvas.moveConnectionTo(made, raw);
            // Keeps `order` matching the canvas, so the next wire's place is looked up correctly.
            order.insert(order.begin() + std::min<int>(k, int(order.size())), made);
        }
    }

    // What the step brought back, moved or changed ends up selected, so the
    // student sees what the undo did; what it took away leaves nothing.
    canvas.clearSelection();
    // Captured again because recreated wires are new objects. The bounds checks below cover a part
    // or wire that could not be restored.
    const Layout result = capture(m_circuit);
    for (const PartChange &c : s.parts)
        if (to(c) >= 0 && to(c) < int(result.parts.size()))
            canvas.setSelected(m_circuit.partAt(to(c))->body, true);
    for (const WireChange &c : s.wires)
        if (to(c) >= 0 && to(c) < int(result.wires.size()))
            canvas.setSelected(const_cast<Wire *>(result.wires[std::size_t(to(c))].wire), true);
    canvas.releaseRepaints();
    return true;
}
