#pragma once
// The circuit: the canvas with every part's objects, the part list, the palette
// slots, the pending pin list, and the electrical operations on them (nets,
// readings, the microcontroller's ports, staging and commit).
//
// Two-phase update: during a tick everything that changes pins is staged into
// Next* fields and listed as pending; CommitPending makes it current at the end
// of the tick. So every reading in a tick sees what the previous tick left.

#include "canvas/flowchart.h"
#include "circuit/catalog.h"
#include "circuit/pin.h"

#include <QList>

#include <array>
#include <vector>

struct PartEntry {
    TSimuPart *part;
    TdxFcObject *body;
};

class Circuit {
public:
    Circuit();
    ~Circuit();
    Circuit(const Circuit &) = delete;
    Circuit &operator=(const Circuit &) = delete;

    TdxCustomFlowChart &canvas() { return m_canvas; }
    const TdxCustomFlowChart &canvas() const { return m_canvas; }

    // ---- part list (creation order) and palette slots
    const std::vector<PartEntry> &parts() const { return m_parts; }
    int partCount() const { return int(m_parts.size()); }
    TSimuPart *partAt(int i) const { return m_parts[i].part; }
    // Entries as the list counts them: part, then body, per part.
    int partListEntryCount() const { return 2 * partCount(); }
    int indexOfPart(const TSimuPart *p) const;
    TSimuPart *partOfBody(const TdxFcObject *body) const;
    // The part owning a pin object, and the pin's index; (-1, -1) when none.
    std::pair<int, int> findPartPin(const TdxFcObject *pin) const;
    TdxFcObject *pinAt(int partIndex, int pinIndex) const;

    TSimuPart *slot(int s) const { return m_slots[s]; }
    int slotOf(const TSimuPart *p) const;
    // The palette item click: nothing when the slot is filled, otherwise a new
    // part at (0, 0), listed, named and put in the slot.
    TSimuPart *paletteItemClick(int s);
    // As the document reader creates parts: the slot is overwritten unchecked.
    TSimuPart *createInSlot(int s);
    // Clears the slot, unlists and destroys the part.
    void deletePart(TSimuPart *p);
    // From the last part to the first; leaves the slots to the caller.
    void removeAll();
    void clearSlots();
    TSimuMCU *mcu() const;

    // Moves a part rigidly so that its body's top-left corner is at (x, y).
    void movePartTo(TdxFcObject *body, int x, int y);

    // ---- user actions on parts (act at once, outside the staging)
    void setButtonPressed(TSimuAnNiuSwitch *b, bool pressed);
    void setSwitchClosed(TSimuZhaDaoSwitch *s, bool closed);
    void setKeyPressed(TSimuKeypad *k, int key, bool pressed);
    // The wiper takes its value from the knob; the painter calls this right after
    // painting the potentiometer, and so does every other knob change.
    void updateWiperFromKnob(TSimuResistance *r);
    void setKnobValue(TSimuResistance *r, double value);

    // ---- nets and readings
    // The literal walk: object indices of the net of `pin`, ascending; returns the count.
    int CollectNet(const TdxFcObject *pin, QList<int> &out) const;
    int ReadNetLevel(const TdxFcObject *pin) const;
    TSimuReading ReadNetReading(const TdxFcObject *pin) const;
    bool ReadMcuPinLevel(int index) const;
    double ReadMcuPinValue(int index) const;
    // Pin i of a part, by the ReadNetLevel and ReadNetReading rules.
    int ReadPartPinLevel(const TSimuPart *p, int i) const { return ReadNetLevel(p->Pins[i]); }
    TSimuReading ReadPartPinReading(const TSimuPart *p, int i) const {
        return ReadNetReading(p->Pins[i]);
    }
    // The pin objects of a net, ascending by object index; valid until the next
    // topology or contact change. Used by behaviours that inspect drivers.
    const std::vector<TdxFcObject *> &netMembers(const TdxFcObject *pin) const;

    // ---- microcontroller ports (need a placed microcontroller; no-ops without)
    void WriteDDR(char port, quint8 value);
    void WritePORT(char port, quint8 value);
    quint8 ReadPORT(char port) const;
    quint8 ReadPIN(char port) const;
    bool ReadChannelLevel(int channel);
    int ReadADC(int channel);
    TSimuPortInfo *mcuPin(int index) const;

    // ---- staging
    void StageDigitalOut(TSimuPortInfo *rec, int level);
    void StageDigitalIn(TSimuPortInfo *rec);
    void StageAnalogOut(TSimuPortInfo *rec, double value);
    void StagePwmOut(TSimuPortInfo *rec, quint8 kind, double value);
    void ClearPending();
    void CommitPending();
    int pendingCount() const { return int(m_pending.size()); }

    // Forget every derived net; the next reading recomputes them.
    void invalidateNets() { m_netGeneration = ~quint64(0); }

private:
    struct NetCache {
        std::vector<int> netOfObject;                            // by object index
        std::vector<std::vector<TdxFcObject *>> members;         // by net id
        std::vector<std::pair<const quint8 *, quint8>> contacts; // state seen at build
    };
    void ensureNets() const;
    bool contactsUnchanged() const;
    void rebuildNets() const;
    void appendPartnersOf(const TdxFcObject *o, std::vector<const TdxFcObject *> &out) const;
    void unpend(const TSimuPart *p);

    TdxCustomFlowChart m_canvas;
    std::vector<PartEntry> m_parts;
    std::array<TSimuPart *, PaletteSlotCount> m_slots{};
    std::vector<TSimuPortInfo *> m_pending;

    mutable NetCache m_nets;
    mutable quint64 m_netGeneration = ~quint64(0);
};
