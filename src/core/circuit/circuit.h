#pragma once
// The circuit: the canvas with every part's objects, the part list, the palette
// slots, the pending pin list, and the electrical operations on them (nets,
// readings, the microcontroller's ports, staging and commit).
//
// Two-phase update: during a tick everything that changes pins is staged into
// Next* fields and listed as pending; CommitPending makes it current at the end
// of the tick. So every reading in a tick sees what the previous tick left.

#include "base/observers.h"
#include "canvas/canvas.h"
#include "circuit/catalog.h"
#include "circuit/pin.h"

#include <array>
#include <functional>
#include <vector>

struct PartEntry {
    Part *part;
    CanvasObject *body;
};

class Circuit {
public:
    Circuit();
    ~Circuit();
    Circuit(const Circuit &) = delete;
    Circuit &operator=(const Circuit &) = delete;

    Canvas &canvas() { return m_canvas; }
    const Canvas &canvas() const { return m_canvas; }

    // ---- part list (creation order) and palette slots
    const std::vector<PartEntry> &parts() const { return m_parts; }
    int partCount() const { return int(m_parts.size()); }
    Part *partAt(int i) const { return m_parts[i].part; }
    // Entries as the list counts them: part, then body, per part.
    int partListEntryCount() const { return 2 * partCount(); }
    int indexOfPart(const Part *p) const;
    Part *partOfBody(const CanvasObject *body) const;
    // The part owning a pin object, and the pin's index; (-1, -1) when none.
    std::pair<int, int> findPartPin(const CanvasObject *pin) const;
    CanvasObject *pinAt(int partIndex, int pinIndex) const;

    Part *slot(int s) const { return m_slots[s]; }
    int slotOf(const Part *p) const;
    // The palette item click: nothing when the slot is filled, otherwise a new
    // part at (0, 0), listed, named and put in the slot.
    Part *paletteItemClick(int s);
    // As the document reader creates parts: the slot is overwritten unchecked.
    Part *createInSlot(int s);
    // Clears the slot, unlists and destroys the part.
    void deletePart(Part *p);
    // Undoing a deletion: a new part of the slot's class listed at `index`, its
    // canvas objects placed before those of the part after it, so the drawing
    // order and the order nets are read in are what they were. Without
    // `takeSlot` the slot keeps its holder (the part had lost its slot).
    Part *restorePart(int slot, int index, bool takeSlot);
    // The part's objects (body, pins, knob and track ends), in canvas order.
    std::vector<CanvasObject *> objectsOf(const Part *p) const;
    // From the last part to the first; leaves the slots to the caller.
    void removeAll();
    void clearSlots();
    Microcontroller *mcu() const;

    // Moves a part rigidly so that its body's top-left corner is at (x, y).
    void movePartTo(CanvasObject *body, int x, int y);

    // ---- user actions on parts (act at once, outside the staging)
    void setButtonPressed(PushButton *b, bool pressed);
    void setSwitchClosed(ToggleSwitch *s, bool closed);
    void setKeyPressed(Keypad *k, int key, bool pressed);
    // The wiper takes its value from the knob; the painter calls this right after
    // painting the potentiometer, and so does every other knob change.
    void updateWiperFromKnob(Potentiometer *r);
    void setKnobValue(Potentiometer *r, double value);

    // ---- nets and readings
    // The literal walk: object indices of the net of `pin`, ascending; returns the count.
    int collectNet(const CanvasObject *pin, std::vector<int> &out) const;
    int readNetLevel(const CanvasObject *pin) const;
    NetReading readNetReading(const CanvasObject *pin) const;
    bool readMcuPinLevel(int index) const;
    double readMcuPinValue(int index) const;
    // Pin i of a part, by the ReadNetLevel and ReadNetReading rules.
    int readPartPinLevel(const Part *p, int i) const { return readNetLevel(p->pins[i]); }
    NetReading readPartPinReading(const Part *p, int i) const { return readNetReading(p->pins[i]); }
    // The pin objects of a net, ascending by object index; valid until the next
    // topology or contact change. Used by behaviours that inspect drivers.
    const std::vector<CanvasObject *> &netMembers(const CanvasObject *pin) const;

    // ---- microcontroller ports (need a placed microcontroller; no-ops without)
    void writeDdr(char port, std::uint8_t value);
    void writePort(char port, std::uint8_t value);
    std::uint8_t readPort(char port) const;
    std::uint8_t readPin(char port) const;
    bool readChannelLevel(int channel);
    int readAdc(int channel);
    PinRecord *mcuPin(int index) const;

    // ---- staging
    void stageDigitalOut(PinRecord *rec, int level);
    void stageDigitalIn(PinRecord *rec);
    void stageAnalogOut(PinRecord *rec, double value);
    void stagePwmOut(PinRecord *rec, std::uint8_t kind, double value);
    void clearPending();
    // True when a pin's kind, level or value changed.
    bool commitPending();
    int pendingCount() const { return int(m_pending.size()); }

    // Called after parts were removed (one part or all), so that holders of pin
    // references (the wiring step) can forget them.
    Observers<> partsRemoved;

    // Forget every derived net; the next reading recomputes them.
    void invalidateNets() { m_netGeneration = ~std::uint64_t(0); }

private:
    struct NetCache {
        std::vector<int> netOfObject;                                        // by object index
        std::vector<std::vector<CanvasObject *>> members;                    // by net id
        std::vector<std::pair<const std::uint8_t *, std::uint8_t>> contacts; // state seen at build
    };
    void ensureNets() const;
    bool contactsUnchanged() const;
    void rebuildNets() const;
    void appendPartnersOf(const CanvasObject *o, std::vector<const CanvasObject *> &out) const;
    void unpend(const Part *p);

    Canvas m_canvas;
    std::vector<PartEntry> m_parts;
    std::array<Part *, PaletteSlotCount> m_slots{};
    std::vector<PinRecord *> m_pending;

    mutable NetCache m_nets;
    mutable std::uint64_t m_netGeneration = ~std::uint64_t(0);
};
