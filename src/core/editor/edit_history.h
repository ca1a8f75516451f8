#pragma once
// Undo and redo of the circuit's edits. An edit is whatever changes what a
// document saves: parts placed or deleted, positions and sizes, wires, their
// styles and bend points. The window brackets each user action with begin() and
// end(); the history compares the layout before and after and keeps the
// difference. So no edit needs code of its own to be undone, and a part's running
// state (a closed switch, the LCD's text) is never touched by undo. After an
// undo or redo, what the step brought back or changed is the selection.
//
// Parts are named by their place in the part list and wires by their place among
// the pin-to-pin wires, the orders a document is saved in. Both stay valid
// because every step restores them exactly; a change made outside a bracket
// shows as counts that no longer match, and the history then forgets itself
// rather than undo the wrong thing.
//
// The stack lives here, beside the commands, because the core uses no toolkit:
// it builds for the desktop and the browser alike.

#include "base/observers.h"
#include "circuit/circuit.h"

#include <functional>
#include <string>
#include <vector>

class EditHistory {
public:
    explicit EditHistory(Circuit &c) : m_circuit(c) {}
    EditHistory(const EditHistory &) = delete;
    EditHistory &operator=(const EditHistory &) = delete;

    // Records the layout before an action; an action still open is ended first.
    void begin();
    // Compares with the layout recorded by begin() and keeps the difference as one
    // step. Steps of the same nonzero `mergeKey` that only move or resize the same
    // parts and wires join into one (a held arrow key is one step). True when the
    // action changed anything.
    bool end(int mergeKey = 0);
    bool inAction() const { return m_open; }

    // One action from its making to its end, whichever way the code that makes
    // it leaves (a return, an exception): `EditHistory::Scope edit(history);`.
    class Scope {
    public:
        explicit Scope(EditHistory &history, int mergeKey = 0)
            : m_history(history), m_mergeKey(mergeKey) {
            m_history.begin();
        }
        ~Scope() { m_history.end(m_mergeKey); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        EditHistory &m_history;
        int m_mergeKey;
    };

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < int(m_steps.size()); }
    // What the next undo or redo would do ("移动", "删除元件", ...); empty when none.
    std::string undoText() const;
    std::string redoText() const;
    bool undo();
    bool redo();
    void clear();
    int count() const { return int(m_steps.size()); }
    int index() const { return m_index; }

    // After every change of the stack or its position.
    Observers<> changed;

    static constexpr int MaxSteps = 500;

    struct Ends {
        int srcPart = -1, srcPin = -1, dstPart = -1, dstPin = -1;
    };
    struct PartState {
        const Part *part = nullptr;
        int slot = -1;
        bool ownsSlot = false;
        Rect body;
    };
    struct WireState {
        const Wire *wire = nullptr;
        Ends ends;
        std::uint8_t style = 0;
        std::vector<Point> points;
    };
    struct Layout {
        std::vector<PartState> parts;
        std::vector<WireState> wires; // pin-to-pin wires, in connection order
    };
    static Layout capture(const Circuit &c);

private:
    // One part or wire in one step: `before` and `after` are its places in the
    // two layouts, -1 where it does not exist.
    struct PartChange {
        int before = -1, after = -1;
        PartState was, now;
    };
    struct WireChange {
        int before = -1, after = -1;
        WireState was, now;
    };
    struct Step {
        std::string text;
        int mergeKey = 0;
        std::vector<PartChange> parts;
        std::vector<WireChange> wires;
        int partsBefore = 0, wiresBefore = 0, partsAfter = 0, wiresAfter = 0;
        bool geometryOnly() const;
    };

    static Step diff(const Layout &before, const Layout &after);
    static std::string describe(const Step &s);
    bool tryMerge(const Step &s);
    bool apply(const Step &s, bool forward);
    void tellChanged();

    Circuit &m_circuit;
    std::vector<Step> m_steps;
    int m_index = 0;
    bool m_open = false;
    Layout m_before;
};
