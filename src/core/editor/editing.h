#pragma once
// What the mouse does to the circuit beyond what the canvas does alone: wiring by
// releasing on two pins, pressing push buttons and keypad keys, throwing toggle
// switches, scheduling the instrument windows, and the double-click's choice of
// dialog. Kept free of widgets so that every rule is tested headless; the main
// window feeds it the canvas's events and shows the dialogs it asks for.

#include "circuit/circuit.h"

#include <string>
#include <vector>

// Hit-code bits that mean "on some part of a connection".
constexpr std::uint16_t HitOnConnectionMask = 0x0078;

// How many visible wires deleting `parts` and `wires` together removes: the
// chosen ones and every one on the parts' pins, each counted once.
int wiresDeletedWith(const std::vector<Part *> &parts, const std::vector<Wire *> &wires);

// What the Delete key removes: the selected parts and the selected wires that show.
struct DeletableSelection {
    std::vector<Part *> parts;
    std::vector<Wire *> wires;
    bool empty() const { return parts.empty() && wires.empty(); }
    // The delete question's title for them (see delete_texts.h).
    std::string questionTitle() const;
};
DeletableSelection deletableSelection(const Circuit &c);

enum PendingWindow : int { WindowNone = 0, WindowOscilloscope = 1, WindowAudioAnalyser = 2 };

class Editing {
public:
    explicit Editing(Circuit &c)
        : m_circuit(c), m_partsRemoved(c.partsRemoved.add([this] { forgetPendingPins(); })) {}
    Editing(const Editing &) = delete;
    Editing &operator=(const Editing &) = delete;

    // The first pin, searching parts from the last and each part's pins in order,
    // within 3 canvas units of the point in x and in y (3 pixels when zoomed out).
    CanvasObject *pinAtPoint(Point client) const;
    // (column, row) of the keypad key under the point; -1 where outside the cells.
    std::pair<int, int> keyAtPoint(Point client, const Keypad *pad) const;

    // Left button without Shift, Alt or Ctrl only; the caller filters.
    void mouseDown(Point client, CanvasObject *objectAtPoint, std::uint16_t hitCode);
    // False when the release completed a wire that was not made because it
    // would cross a pin it does not end at (see false_contacts.h).
    bool mouseUp(Point client, CanvasObject *objectAtPoint);
    // A click on an object. Returns the window to schedule on the click timer
    // (WindowNone when nothing is to open). `pointer` is the pointer's position now.
    PendingWindow objectClick(CanvasObject *object, Point pointer);

    // The double-click acts on the current selection.
    enum class DoubleClick { Nothing, WireStyle, DeletePart };
    DoubleClick doubleClickTarget(Wire **wire, Part **part) const;
    // Radio button for a wire's style: 0 "直线", 1 "肘形水平", 2 "肘形垂直", -1 none.
    static int radioForStyle(std::uint8_t style);
    // What the wire style dialog was closed with.
    enum class WireDialogAnswer { Restyle, Cancel, Delete };
    void applyWireDialog(Wire *wire, WireDialogAnswer answer, int chosenStyle);
    // Deletes the part (its wires go with it) and frees its palette slot. Returns
    // the instrument window to hide, if the part was one in its slot.
    PendingWindow deletePart(Part *part);

    int pendingCount() const { return m_pendingCount; }
    CanvasObject *pendingPin(int i) const { return m_pending[i]; }
    // Called whenever parts are removed, so a pending pin never outlives its part.
    void forgetPendingPins() {
        m_pendingCount = 0;
        m_pending[0] = m_pending[1] = nullptr;
    }

private:
    Circuit &m_circuit;
    Subscription m_partsRemoved;
    CanvasObject *m_pending[2] = {nullptr, nullptr};
    int m_pendingCount = 0;
};
