#include "canvas/keyboard.h"

#include "canvas/interaction.h"

namespace {

struct KeyVector {
    int key;
    int dx, dy;
};

// Home, PageUp, PageDown and End are the corners of the keypad's arrow block:
// up-left, up-right, down-right, down-left.
constexpr KeyVector kKeyVectors[] = {
    {Key::Left, -1, 0},  {Key::Up, 0, -1},     {Key::Right, 1, 0},    {Key::Down, 0, 1},
    {Key::Home, -1, -1}, {Key::PageUp, 1, -1}, {Key::PageDown, 1, 1}, {Key::End, -1, 1},
};

bool isArrow(int key) {
    return key == Key::Left || key == Key::Up || key == Key::Right || key == Key::Down;
}

} // namespace

Point canvasKeyVector(int key) {
    for (const KeyVector &k : kKeyVectors)
        if (k.key == key) return Point(k.dx, k.dy);
    return Point();
}

bool CanvasInteraction::keyDown(int key, KeyModifiers modifiers) {
    // A canvas drag owns the input until its release.
    if (canvasDragActive()) return false;
    const Point v = canvasKeyVector(key);
    const bool alt = modifiers & Modifier::Alt;
    const bool shift = modifiers & Modifier::Shift;
    const bool ctrl = modifiers & Modifier::Control;

    if (!v.isNull() && alt && !ctrl) {
        if (!(m_canvas.options & OptionCanDrag)) return false;
        moveSelection(v);
        return true;
    }
    if (!v.isNull() && shift && !ctrl) {
        if (!(m_canvas.options & OptionCanDrag)) return false;
        resizeSelectedBy(v);
        return true;
    }
    if (isArrow(key) && !alt && !shift && !ctrl) {
        // An editor's arrows move what is selected, one unit a press.
        if (!(m_canvas.options & OptionExtendedSelection)) return selectNeighbour(key);
        if (!(m_canvas.options & OptionCanDrag) || m_canvas.selectedObjectCount() == 0)
            return false;
        moveSelection(v);
        return true;
    }
    if (key == Key::A && ctrl && !alt && !shift && (m_canvas.options & OptionExtendedSelection)) {
        selectAll();
        return true;
    }
    if (key == Key::Delete && !alt && !shift && !ctrl && (m_canvas.options & OptionCanDelete)) {
        deleteSelection();
        return true;
    }
    return false;
}
