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
    {Qt::Key_Left, -1, 0},  {Qt::Key_Up, 0, -1},     {Qt::Key_Right, 1, 0},    {Qt::Key_Down, 0, 1},
    {Qt::Key_Home, -1, -1}, {Qt::Key_PageUp, 1, -1}, {Qt::Key_PageDown, 1, 1}, {Qt::Key_End, -1, 1},
};

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

QPoint CanvasKeyVector(int key) {
    for (const KeyVector &k : kKeyVectors)
        if (k.key == key) return QPoint(k.dx, k.dy);
    return QPoint();
}

bool CanvasInteraction::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // A canvas drag owns the input until its release.
    if (CanvasDragActive()) return false;
    const QPoint v = CanvasKeyVector(key);
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;

    if (!v.isNull() && alt && !ctrl) {
        if (!(m_fc.Options & OptionCanDrag)) return false;
        MoveSelection(v);
        return true;
    }
    if (!v.isNull() && shift && !ctrl) {
        if (!(m_fc.Options & OptionCanDrag)) return false;
        ResizeSelectedBy(v);
        return true;
    }
    if (isArrow(key) && !alt && !shift && !ctrl) {
        // An editor's arrows move what is selected, one unit a press.
        if (!(m_fc.Options & OptionExtendedSelection)) return SelectNeighbour(key);
        if (!(m_fc.Options & OptionCanDrag) || m_fc.SelectedObjectCount() == 0) return false;
        MoveSelection(v);
        return true;
    }
    if (key == Qt::Key_A && ctrl && !alt && !shift && (m_fc.Options & OptionExtendedSelection)) {
        SelectAll();
        return true;
    }
    if (key == Qt::Key_Delete && !alt && !shift && !ctrl && (m_fc.Options & OptionCanDelete)) {
        DeleteSelection();
        return true;
    }
    return false;
}
