#pragma once
// The canvas's input handling without a window: presses, pointer movement and
// releases turn into selection changes, clicks and drags on the model; the view
// only translates its toolkit events into CanvasMouse records and paints the
// feedback it is told about.
//
// Event order, which the editor's handlers depend on: the canvas acts first and
// the owner's handler runs after it. A press that starts a knob drag or a drag on
// a selection handle never reaches OnMouseDown; every release reaches OnMouseUp,
// last. Canvas drags (move, resize, point) are bracketed by OnDragStart and
// OnDragEnd, during which the owner pauses the simulation; a knob drag
// fires neither, so a potentiometer turns while the circuit runs.

#include "canvas/canvas.h"
#include "canvas/hit_test.h"
#include "canvas/input.h"

#include <functional>
#include <vector>

struct CanvasMouse {
    Point pos;                           // client coordinates
    MouseButtons button = Button::None;  // the button pressed or released
    MouseButtons buttons = Button::None; // held after the event
    KeyModifiers modifiers = Modifier::None;
    bool doubleClick = false; // the second press of a double-click
    bool hasFocus = true;     // the canvas holds the keyboard focus
    bool insideClient = true; // the point lies in the client area
};

// The events the canvas raises; the view forwards them to its owner.
class CanvasListener {
public:
    virtual ~CanvasListener() = default;
    virtual void onDragStart() {}
    virtual void onDragEnd() {}
    virtual void onObjectClick(CanvasObject *item) {}
    virtual void onMouseDown(const CanvasMouse &) {}
    virtual void onMouseUp(const CanvasMouse &) {}
    virtual void onClick() {}
    virtual void onDoubleClick() {}
    // While a drag runs the pointer must stay inside the client area.
    virtual void confinePointer(bool confine) {}
    // The inverted drag outline changed; the view redraws it over the picture.
    virtual void dragFeedbackChanged() {}
    virtual void scrollIntoView(const Rect &canvasRect) {}
    // A move or bend drag was put back where it started (see DropMisleads).
    virtual void onMoveRefused(Point client) {}
};

// What a canvas drag shows while it runs, in canvas coordinates. Drawn over the
// picture, never into it, so removing it needs no repaint of the model.
struct DragFeedback {
    std::vector<Rect> outlines;
    std::vector<Point> line;
    // Dropped here, the drag would be put back (see DropMisleads).
    bool misleads = false;
    bool isEmpty() const { return outlines.empty() && line.empty(); }
    Rect bounds() const;
};

class CanvasInteraction {
public:
    enum DragKind { DragNone, DragMove, DragResize, DragPoint, DragKnob, DragBand };

    explicit CanvasInteraction(Canvas &canvas) : m_canvas(canvas) {}
    Canvas &canvas() { return m_canvas; }
    void setListener(CanvasListener *l) { m_listener = l ? l : &m_silent; }

    // Pixels within which a line counts as hit; the view derives it from the
    // screen width.
    int lineTolerance = 5;

    // The pin under a client point, if the owner knows of pins. A press there is
    // meant for wiring, so it never bends a wire; and no bend point is dropped on
    // a pin the wire does not end at, where it would look connected and not be.
    std::function<CanvasObject *(Point client)> pinAt;

    // What a drag would wrongly show, as the owner judges it: called with the
    // objects that move (children included) or the wire whose bend moves,
    // before and after the drop, its answers are compared. A drop that adds
    // anything goes back where it came from, so no pin comes to lie on a wire
    // it is not joined to.
    std::function<SeemingContacts(const std::vector<CanvasObject *> &moving, const Wire *reshaped)>
        dropMisleads;

    // Hit test at a client point; the result is kept as the hit state.
    const HitResult &hitTestAt(Point client);
    CanvasObject *objectAtPoint(int x, int y) { return hitTestAt(Point(x, y)).object; }
    std::uint16_t hitCodeAtPoint(int x, int y) { return hitTestAt(Point(x, y)).code; }
    const HitResult &lastHit() const { return m_hit; }

    void press(const CanvasMouse &m);
    void move(const CanvasMouse &m);
    void release(const CanvasMouse &m);
    // The keyboard table; false when the key means nothing to the canvas.
    bool keyDown(int key, KeyModifiers modifiers);

    DragKind drag() const { return m_drag; }
    bool canvasDragActive() const { return m_drag != DragNone && m_drag != DragKnob; }
    bool knobDragActive() const { return m_drag == DragKnob; }
    bool captured() const { return m_captured; }
    const DragFeedback &feedback() const { return m_feedback; }
    // What the last refused drop would have added, so the owner can say why.
    const SeemingContacts &lastRefusal() const { return m_refusal; }

    // Ends a drag whose release will never arrive (the view lost the mouse): the
    // result is applied at the last pointer position and OnDragEnd still
    // fires, so the owner's pause is always lifted.
    void abortDrag();

    // Moves the selected objects with all their children; wires follow their ends
    // and keep their bend points when both ends move.
    void moveSelection(Point offset);
    // Width and height of the single selected object; false when refused.
    bool resizeSelectedBy(Point delta);
    // Arrow-key selection: the nearest visible unselected object that way.
    bool selectNeighbour(int key);
    void deleteSelection();
    // Every object that stands on its own (visible, not empty, nobody's child)
    // and every visible wire; the band selects those of them inside `canvasRect`.
    void selectAll();
    void selectInside(const Rect &canvasRect, bool add);

private:
    bool tryStartDrag(MouseButtons buttons, KeyModifiers mods, bool doubleClick);
    void beginCanvasDrag(DragKind kind);
    void finishCanvasDrag(Point client);
    void knobStep(Point client);
    void setFeedback(Point client);
    Rect resizedRect(Point client) const;
    Rect bandRect(Point client) const;
    Point canvasDelta(Point client) const;
    bool extended() const { return m_canvas.options & OptionExtendedSelection; }
    void selectAgain(CanvasObject *o);
    void selectOnly(CanvasObject *o);
    void selectOnly(Wire *c);
    void invertSelection(CanvasObject *o);
    void invertSelection(Wire *c);
    bool alive(const CanvasObject *o) const;
    bool alive(const Wire *c) const;
    bool foreignPinAt(Point client, const Wire *c) const;
    // The selected objects and all their children, each once.
    std::vector<CanvasObject *> movingObjects() const;
    // Moves the selection, or the dragged bend to `client`, and judges the
    // result with DropMisleads: true when it would mislead, with what it would
    // add kept as the refusal. The change stays only when `keep` is set and it
    // does not mislead.
    bool moveMisleads(Point offset, bool keep);
    bool bendMisleads(Point client, bool keep);

    Canvas &m_canvas;
    CanvasListener m_silent;
    CanvasListener *m_listener = &m_silent;
    HitResult m_hit;

    // Click state: set by a left press, forgotten at the release.
    bool m_pressValid = false;
    Point m_pressPoint;
    HitResult m_pressHit;
    bool m_pressDouble = false;
    bool m_pressOnSelected = false;
    bool m_bandAdds = false;
    bool m_clickArmed = false;
    bool m_captured = false;

    DragKind m_drag = DragNone;
    Point m_dragStart, m_dragLast;
    CanvasObject *m_dragObject = nullptr;
    Wire *m_dragConnection = nullptr;
    int m_dragBend = -1;
    bool m_bendInserted = false;
    int m_dragHandle = -1;
    Point m_knobOffset;
    DragFeedback m_feedback;
    SeemingContacts m_refusal;
};
