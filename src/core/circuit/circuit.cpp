/*
 * Keeps the placed parts and their palette slots, works out which canvas objects are electrically
 * joined, and gives the behaviour steps their view of those nets. Readings go through netMembers,
 * which serves cached connected components and rebuilds them when the topology or a contact has
 * changed. Outputs take two phases: the stage methods write only the next fields and queue the
 * record, and commitPending copies them to the fields that readings use. User actions and the
 * analog channel reads bypass this and write committed fields directly. Records belong to their
 * parts, so a part's queued records must be dropped before it is destroyed.
 */
#include "circuit/circuit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::size_t kPendingReserve = 4096;

bool contactClosed(const PinRecord *rec, int k) {
    // A toggle switch has a partner only at index 0, so other values of k are never closed.
    if (rec->ownerCode == std::uint8_t(PartClass::ToggleSwitch))
        return k == 0 && static_cast<const ToggleSwitch *>(rec->owner)->closed != 0;
    if (rec->ownerCode == std::uint8_t(PartClass::Keypad)) {
        const auto *pad = static_cast<const Keypad *>(rec->owner);
        // Row line v meets column k through the key in row v, column k; column
        // line 4 + u meets row k through the key in row k, column u.
        const int i = rec->index;
        // Both ends of a contact must give the same key, or a net would differ by starting point.
        // Pin 1 with k = 2 gives 2 * 4 + 1 = 9, and pin 6 with k = 1 gives (6 - 4) * 4 + 1 = 9.
        const int key = i < 4 ? k * 4 + i : (i - 4) * 4 + k;
        return pad->keys[key] != 0;
    }
    return false;
}
} // namespace

Circuit::Circuit() {
    // Only a starting capacity that saves reallocation while staging; the queue can grow beyond
    // it.
    m_pending.reserve(kPendingReserve);
}

Circuit::~Circuit() {
    // If parts are left, partsRemoved still fires once from here, so its subscribers must be able
    // to take a call during destruction.
    removeAll();
}

// ------------------------------------------------------------- part list

int Circuit::indexOfPart(const Part *p) const {
    for (int i = 0; i < partCount(); ++i)
        if (m_parts[i].part == p) return i;
    return -1;
}

Part *Circuit::partOfBody(const CanvasObject *body) const {
    for (const PartEntry &e : m_parts)
        if (e.body == body) return e.part;
    return nullptr;
}

std::pair<int, int> Circuit::findPartPin(const CanvasObject *pin) const {
    // Gives part index and pin index, or (-1, -1) for an object that is not a pin of a listed
    // part.
    for (int i = partCount() - 1; i >= 0; --i) {
        const auto &pins = m_parts[i].part->pins;
        for (int j = 0; j < int(pins.size()); ++j)
            if (pins[j] == pin) return {i, j};
    }
    return {-1, -1};
}

CanvasObject *Circuit::pinAt(int partIndex, int pinIndex) const {
    if (partIndex < 0 || partIndex >= partCount()) return nullptr;
    const Part *p = m_parts[partIndex].part;
    if (pinIndex < 0 || pinIndex >= p->pinCount()) return nullptr;
    return p->pins[pinIndex];
}

int Circuit::slotOf(const Part *p) const {
    // Without the test on p, a null argument would match the first empty slot.
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (p && m_slots[s] == p) return s;
    return -1;
}

// Replaces whatever the slot held without looking. paletteItemClick refuses an occupied slot
// beforehand, and restorePart saves the holder and may put it back.
Part *Circuit::createInSlot(int s) {
    if (s < 0 || s >= PaletteSlotCount) return nullptr;
    const PaletteItem &item = PaletteItems[s];
    Part *p = constructPart(m_canvas, item.cls);
    m_parts.push_back({p, p->body});
    p->name = item.name;
    // The cast holds because the flag is set only on a PushButton item. The contact is closed at
    // rest, so the pin starts at 0 in both the committed and the staged level.
    if (item.normallyClosed) {
        auto *b = static_cast<PushButton *>(p);
        b->closed = 1;
        b->normallyClosed = 1;
        b->pin(0)->level = 0;
        b->pin(0)->nextLevel = 0;
    }
    m_slots[s] = p;
    return p;
}

Part *Circuit::paletteItemClick(int s) {
    if (s < 0 || s >= PaletteSlotCount || m_slots[s]) return nullptr;
    return createInSlot(s);
}

std::vector<CanvasObject *> Circuit::objectsOf(const Part *p) const {
    std::vector<CanvasObject *> objs;
    // The lambda receives itself as an argument because it cannot name itself in its own body.
    auto collect = [&objs](auto &&self, CanvasObject *o) -> void {
        objs.push_back(o);
        for (CanvasObject *c : o->childList()) self(self, c);
    };
    collect(collect, p->body);
    // Adds pins that are not below the body in the child tree, without listing any object twice.
    // The sort then puts the lowest canvas index first, which restorePart uses as its anchor.
    for (CanvasObject *pin : p->pins)
        if (std::find(objs.begin(), objs.end(), pin) == objs.end()) objs.push_back(pin);
    std::sort(objs.begin(), objs.end(),
              [](const CanvasObject *a, const CanvasObject *b) { return a->index() < b->index(); });
    return objs;
}

Part *Circuit::restorePart(int s, int index, bool takeSlot) {
    if (s < 0 || s >= PaletteSlotCount) return nullptr;
    Part *const holder = m_slots[s];
    Part *p = createInSlot(s);
    // With takeSlot false the part joins the list but the slot keeps its former holder, so slotOf
    // does not find the new part.
    if (!takeSlot) m_slots[s] = holder;
    // The new part is already listed, so partCount() is at least 1 and the clamp range is valid.
    index = std::clamp(index, 0, partCount() - 1);
    if (index < partCount() - 1) {
        // The entry is copied because pop_back would end the life of a reference to it. With five
        // parts and index 2, the new part moves from 4 to 2, the old number 2 becomes 3, and the
        // new objects go before that part's lowest object, keeping canvas order in line with list
        // order.
        const PartEntry e = m_parts.back();
        m_parts.pop_back();
        m_parts.insert(m_parts.begin() + index, e);
        const std::vector<CanvasObject *> next = objectsOf(m_parts[index + 1].part);
        m_canvas.moveObjectsBefore(objectsOf(p), next.front());
    }
    return p;
}

void Circuit::unpend(const Part *p) {
    // Removes repeated entries too. One left behind would have commitPending write through a freed
    // record.
    std::erase_if(m_pending, [p](const PinRecord *r) { return r->owner == p; });
}

void Circuit::deletePart(Part *p) {
    const int i = indexOfPart(p);
    // A null or unlisted part ends here, so a second call with a part already removed from the
    // list does nothing.
    if (i < 0) return;
    for (Part *&s : m_slots)
        if (s == p) s = nullptr;
    m_parts.erase(m_parts.begin() + i);
    unpend(p);
    destroyPart(p);
    // Subscribers run after the part is freed and see a list and slots that no longer mention it.
    partsRemoved.notify();
}

void Circuit::removeAll() {
    // Many removals give a single notification, and an empty circuit gives none.
    const bool any = !m_parts.empty();
    while (!m_parts.empty()) {
        Part *p = m_parts.back().part;
        m_parts.pop_back();
        unpend(p);
        destroyPart(p);
    }
    if (any) partsRemoved.notify();
}

void Circuit::clearSlots() {
    // removeAll leaves the slots as they are, so this call belongs with it before anything reads
    // them, mcu() included.
    m_slots.fill(nullptr);
}

Microcontroller *Circuit::mcu() const {
    // The palette is constant, so the slot is looked up once and kept for later calls.
    static const int s = paletteSlotOf(PartClass::Microcontroller, 0);
    return static_cast<Microcontroller *>(m_slots[s]);
}

void Circuit::movePartTo(CanvasObject *body, int x, int y) {
    if (!body) return;
    // The old corner is saved first because the body is the first object moved. With the body
    // going from (100, 50) to (300, 80), a pin at (110, 100) lands at (310, 130).
    const int l = body->left(), t = body->top();
    std::vector<CanvasObject *> objs;
    // Depth first: the object, then each child with its own children.
    auto collect = [&objs](auto &&self, CanvasObject *o) -> void {
        objs.push_back(o);
        for (CanvasObject *c : o->childList()) self(self, c);
    };
    collect(collect, body);
    for (CanvasObject *o : objs) {
        o->setLeft(x + (o->left() - l));
        o->setTop(y + (o->top() - t));
    }
}

// ---------------------------------------------------------- user actions

void Circuit::setButtonPressed(PushButton *b, bool pressed) {
    if (!b) return;
    // A normally-open button closes while pressed; a normally-closed one opens.
    const std::uint8_t closed = b->normallyClosed ? !pressed : pressed;
    // Compares the pin level as well as the contact, so a level that disagrees with the contact is
    // still corrected.
    if (b->closed == closed && b->pin(0)->level == (closed ? 0 : 1)) return;
    b->closed = closed;
    // Written straight to the committed level, so the next reading sees it without a commit.
    b->pin(0)->level = closed ? 0 : 1;
    b->body->repaintObject();
}

void Circuit::setSwitchClosed(ToggleSwitch *s, bool closed) {
    if (!s || s->closed == std::uint8_t(closed)) return;
    // No net rebuild is requested here: contactsUnchanged notices the new value at the next
    // reading. Key presses work the same way.
    s->closed = closed;
    s->body->repaintObject();
}

void Circuit::setKeyPressed(Keypad *k, int key, bool pressed) {
    if (!k || key < 0 || key > 15 || k->keys[key] == std::uint8_t(pressed)) return;
    k->keys[key] = pressed;
    k->body->repaintObject();
}

void Circuit::updateWiperFromKnob(Potentiometer *r) {
    if (r && r->knob) r->pin(0)->value = r->knob->knobValue;
}

void Circuit::setKnobValue(Potentiometer *r, double value) {
    if (!r || !r->knob) return;
    r->knob->knobValue = std::clamp(value, 0.0, 1.0);
    r->body->repaintObject();
    // The wiper pin has its own copy of the position, so a knob change shows in net readings only
    // after this call.
    updateWiperFromKnob(r);
}

// ------------------------------------------------------------------ nets

void Circuit::appendPartnersOf(const CanvasObject *o,
                               std::vector<const CanvasObject *> &out) const {
    for (const CanvasObject *j : o->joinedObjectList()) out.push_back(j);
    const PinRecord *rec = o->record;
    if (!rec) return;
    // An open contact contributes nothing, so the same wiring gives different nets as switches and
    // keys change.
    for (int k = 0; k < 4; ++k)
        if (rec->partners[k] && contactClosed(rec, k)) out.push_back(rec->partners[k]);
}

int Circuit::collectNet(const CanvasObject *pin, std::vector<int> &out) const {
    // This walk does not use the cached nets. Indices are appended to out without clearing it, and
    // the count covers only those added by this call.
    if (!pin || !m_canvas.contains(pin)) return 0;
    // Depth first, as the walk visits: joined objects in list order, then the
    // closed contacts. Only the set matters; it is returned in ascending order.
    std::vector<char> visited(m_canvas.objectCount(), 0);
    std::vector<const CanvasObject *> stack{pin}, next;
    visited[pin->index()] = 1;
    while (!stack.empty()) {
        const CanvasObject *o = stack.back();
        stack.pop_back();
        next.clear();
        appendPartnersOf(o, next);
        for (const CanvasObject *n : next) {
            if (!m_canvas.contains(n) || visited[n->index()]) continue;
            // Marked when pushed rather than when popped, so an object enters the stack once even
            // in a loop of wires.
            visited[n->index()] = 1;
            stack.push_back(n);
        }
    }
    int count = 0;
    for (int i = 0; i < int(visited.size()); ++i)
        if (visited[i]) {
            out.push_back(i);
            ++count;
        }
    return count;
}

bool Circuit::contactsUnchanged() const {
    // Each entry pairs the address of a live contact field with the value it had when the nets
    // were built.
    for (const auto &[ptr, seen] : m_nets.contacts)
        if (*ptr != seen) return false;
    return true;
}

void Circuit::ensureNets() const {
    // The generation must be compared first. The contact pointers lead into parts that may have
    // been deleted, and && skips them when the topology has changed; this relies on object removal
    // changing the generation.
    if (m_netGeneration == m_canvas.topologyGeneration() && contactsUnchanged()) return;
    rebuildNets();
    m_netGeneration = m_canvas.topologyGeneration();
}

void Circuit::rebuildNets() const {
    // Nets are connected components of the same relation the literal walk
    // follows, so a cached net holds exactly the set a fresh walk would find.
    const int n = m_canvas.objectCount();
    m_nets.netOfObject.assign(n, -1);
    m_nets.members.clear();
    m_nets.contacts.clear();
    std::vector<const Part *> seenOwners;
    for (int i = 0; i < n; ++i) {
        const PinRecord *rec = m_canvas.objectAt(i)->record;
        if (!rec || !rec->owner) continue;
        // A keypad shows up once for each of its eight pins, but its keys need to be recorded only
        // once.
        if (std::find(seenOwners.begin(), seenOwners.end(), rec->owner) != seenOwners.end())
            continue;
        if (rec->ownerCode == std::uint8_t(PartClass::ToggleSwitch)) {
            seenOwners.push_back(rec->owner);
            const auto *s = static_cast<const ToggleSwitch *>(rec->owner);
            m_nets.contacts.push_back({&s->closed, s->closed});
        } else if (rec->ownerCode == std::uint8_t(PartClass::Keypad)) {
            seenOwners.push_back(rec->owner);
            const auto *k = static_cast<const Keypad *>(rec->owner);
            // The loop variable has to be a reference: the address stored must be that of the
            // keypad's own key, not of a copy.
            for (const std::uint8_t &key : k->keys) m_nets.contacts.push_back({&key, key});
        }
    }
    std::vector<const CanvasObject *> stack, next;
    for (int i = 0; i < n; ++i) {
        if (m_nets.netOfObject[i] >= 0) continue;
        const int id = int(m_nets.members.size());
        m_nets.members.emplace_back();
        // Every object gets a net, if only a net of its own, so netMembers can index without
        // checking for -1.
        m_nets.netOfObject[i] = id;
        stack.assign(1, m_canvas.objectAt(i));
        while (!stack.empty()) {
            const CanvasObject *o = stack.back();
            stack.pop_back();
            next.clear();
            appendPartnersOf(o, next);
            for (const CanvasObject *x : next) {
                if (!m_canvas.contains(x) || m_nets.netOfObject[x->index()] >= 0) continue;
                m_nets.netOfObject[x->index()] = id;
                stack.push_back(x);
            }
        }
    }
    // Members are filled in a separate pass, which leaves each net in ascending canvas order
    // whatever order the walk took.
    for (int i = 0; i < n; ++i)
        m_nets.members[m_nets.netOfObject[i]].push_back(m_canvas.objectAt(i));
}

const std::vector<CanvasObject *> &Circuit::netMembers(const CanvasObject *pin) const {
    static const std::vector<CanvasObject *> none;
    if (!pin || !m_canvas.contains(pin)) return none;
    ensureNets();
    // The reference points into the cache and is good only until the next rebuild, so do not keep
    // it across a contact or wiring change.
    return m_nets.members[m_nets.netOfObject[pin->index()]];
}

int Circuit::readNetLevel(const CanvasObject *pin) const {
    bool driven = false, high = true;
    for (const CanvasObject *o : netMembers(pin)) {
        const PinRecord *r = o->record;
        if (!r) continue;
        if (r->kind == ANALOG_OUT) {
            driven = true;
            // One low driver pulls the whole net low; an analog output counts as high from 0.5
            // upwards. PWM outputs are not drivers here, so a net with nothing else gives -1.
            high = high && r->value >= 0.5;
        } else if (r->kind == DIGITAL_OUT) {
            driven = true;
            high = high && r->level >= 1;
        }
    }
    return driven ? (high ? 1 : 0) : -1;
}

NetReading Circuit::readNetReading(const CanvasObject *pin) const {
    int a = 0, d = 0, m = 0, s = 0;
    double minAnalog = 1.0;
    bool anyLow = false;
    const PinRecord *motor = nullptr, *servo = nullptr;
    for (const CanvasObject *o : netMembers(pin)) {
        const PinRecord *r = o->record;
        if (!r) continue;
        switch (r->kind) {
        case ANALOG_OUT:
            ++a;
            minAnalog = std::min(minAnalog, r->value);
            break;
        case DIGITAL_OUT:
            ++d;
            anyLow = anyLow || r->level < 1;
            break;
        case MOTOR_PWM_OUT:
            ++m;
            motor = r;
            break;
        case SERVO_PWM_OUT:
            ++s;
            servo = r;
            break;
        default: break;
        }
    }
    // The order of these tests decides the result. A lone PWM source passes its value on, while
    // PWM beside any other driver is a conflict.
    if (a + d + m + s == 0) return {NET_UNDRIVEN, 0.0};
    if (m == 1 && a + d + s == 0) return {NET_MOTOR_PWM, motor->value};
    if (s == 1 && a + d + m == 0) return {NET_SERVO_PWM, servo->value};
    if (m + s > 0) return {NET_CONFLICT, 0.0};
    // Outputs of 0.7 and 0.4 read as 0.4, and a low digital output brings that to 0.0. With only
    // high digital outputs minAnalog keeps its initial 1.0.
    return {NET_LEVEL, anyLow ? 0.0 : minAnalog};
}

PinRecord *Circuit::mcuPin(int index) const {
    Microcontroller *m = mcu();
    // The range check also absorbs the -1 that PortPins holds for bit 7 of port C.
    if (!m || index < 0 || index >= m->pinCount()) return nullptr;
    return m->pin(index);
}

bool Circuit::readMcuPinLevel(int index) const {
    Microcontroller *m = mcu();
    if (!m || index < 0 || index >= m->pinCount()) return false;
    // An open input reads high.
    return readNetLevel(m->pins[index]) != 0;
}

double Circuit::readMcuPinValue(int index) const {
    Microcontroller *m = mcu();
    if (!m || index < 0 || index >= m->pinCount()) return 0.0;
    double v = 1.0;
    bool driven = false, anyLow = false;
    for (const CanvasObject *o : netMembers(m->pins[index])) {
        const PinRecord *r = o->record;
        if (!r) continue;
        if (r->kind == ANALOG_OUT) {
            driven = true;
            v = std::min(v, r->value);
        } else if (r->kind == DIGITAL_OUT) {
            driven = true;
            anyLow = anyLow || r->level < 1;
        }
    }
    // Unlike readMcuPinLevel, an undriven pin gives 0.0 here, not high.
    return (!driven || anyLow) ? 0.0 : v;
}

// ----------------------------------------------------------------- ports

void Circuit::writeDdr(char port, std::uint8_t value) {
    const int pn = portNumber(port);
    if (pn < 0 || !mcu()) return;
    for (int b = 0; b < 8; ++b) {
        PinRecord *rec = mcuPin(PortPins[pn][b]);
        if (!rec) continue;
        if (value & (1u << b)) {
            // writeDdr('B', 0x03) stages PB0 and PB1 as outputs and the other six pins as inputs.
            rec->nextKind = DIGITAL_OUT; // the level stays the latch last written
            m_pending.push_back(rec);
        } else {
            stageDigitalIn(rec);
        }
    }
}

void Circuit::writePort(char port, std::uint8_t value) {
    const int pn = portNumber(port);
    if (pn < 0 || !mcu()) return;
    for (int b = 0; b < 8; ++b) {
        PinRecord *rec = mcuPin(PortPins[pn][b]);
        if (!rec) continue;
        // The level is staged whatever the pin's direction, so a value written to an input appears
        // on the net once writeDdr makes it an output.
        rec->nextLevel = (value >> b) & 1;
        m_pending.push_back(rec);
    }
}

std::uint8_t Circuit::readPort(char port) const {
    const int pn = portNumber(port);
    if (pn < 0 || !mcu()) return 0;
    std::uint8_t v = 0;
    for (int b = 0; b < 8; ++b) {
        const PinRecord *rec = mcuPin(PortPins[pn][b]);
        // Reads the committed latch and not the net, so a write staged in this tick is not visible
        // yet. readPin is the one that looks at the net.
        if (rec && rec->level != 0) v |= std::uint8_t(1u << b);
    }
    return v;
}

std::uint8_t Circuit::readPin(char port) const {
    const int pn = portNumber(port);
    if (pn < 0 || !mcu()) return 0;
    std::uint8_t v = 0;
    for (int b = 0; b < 8; ++b) {
        const int p = PortPins[pn][b];
        if (p >= 0 && readMcuPinLevel(p)) v |= std::uint8_t(1u << b);
    }
    return v;
}

bool Circuit::readChannelLevel(int channel) {
    // Channel 6 is PC6, at pin index 0. It can be read as a level here, while readAdc stops at
    // channel 5.
    if (channel < 0 || channel > 6 || !mcu()) return false;
    const int p = AnalogChannelPins[channel];
    // Takes effect at once: the pin stops driving within this very tick.
    mcuPin(p)->kind = DIGITAL_IN;
    return readMcuPinLevel(p);
}

int Circuit::readAdc(int channel) {
    if (channel < 0 || channel > 5 || !mcu()) return 0;
    const int p = AnalogChannelPins[channel];
    mcuPin(p)->kind = ANALOG_IN;
    // nearbyint rounds halves to even in the default rounding mode.
    const double v = std::nearbyint(readMcuPinValue(p) * 1023.0);
    return int(std::clamp(v, 0.0, 1023.0));
}

// --------------------------------------------------------------- staging

void Circuit::stageDigitalOut(PinRecord *rec, int level) {
    // Only next fields change, so parts stepped later in the same tick still read the old state
    // and stepping order does not matter. If a record is staged twice, the last values win.
    rec->nextKind = DIGITAL_OUT;
    rec->nextLevel = level;
    m_pending.push_back(rec);
}

void Circuit::stageDigitalIn(PinRecord *rec) {
    // Level and value are left alone, so the latch survives a spell as an input.
    rec->nextKind = DIGITAL_IN;
    m_pending.push_back(rec);
}

void Circuit::stageAnalogOut(PinRecord *rec, double value) {
    rec->nextKind = ANALOG_OUT;
    rec->nextValue = value;
    m_pending.push_back(rec);
}

void Circuit::stagePwmOut(PinRecord *rec, std::uint8_t kind, double value) {
    // The kind should be MOTOR_PWM_OUT or SERVO_PWM_OUT, the two that readNetReading recognises as
    // PWM sources.
    rec->nextKind = kind;
    rec->nextValue = value;
    m_pending.push_back(rec);
}

void Circuit::clearPending() {
    m_pending.clear();
}

bool Circuit::commitPending() {
    bool changed = false;
    for (PinRecord *r : m_pending) {
        // A record queued twice compares equal the second time, and the OR keeps the earlier true.
        // A changed latch on an input pin also counts as a change.
        changed = changed || r->kind != r->nextKind || r->level != r->nextLevel ||
                  r->value != r->nextValue;
        r->kind = r->nextKind;
        r->level = r->nextLevel;
        r->value = r->nextValue;
    }
    // The queue is not emptied here; that is left to clearPending.
    return changed;
}
