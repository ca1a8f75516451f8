#pragma once
// Dragging a palette item onto the canvas. The drag is the palette list's own
// mouse grab (press, move, release), not a platform drag: nothing runs a
// nested event loop, and a release over the canvas places the part there.

#include <QObject>
#include <QPoint>

#include <functional>

class PartPalette;
class QWidget;

class PaletteDrag : public QObject {
    Q_OBJECT
public:
    PaletteDrag(PartPalette *palette, QWidget *canvasViewport);

    // While the pointer is over the canvas (client point), or -1 slot when it
    // left; the window shows an outline.
    std::function<void(int slot, QPoint client, bool over)> onHover;
    // A release over the canvas.
    std::function<void(int slot, QPoint client)> onDrop;

    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void finish();

    QWidget *m_canvas;
    int m_slot = -1;
    QPoint m_pressAt;
    bool m_dragging = false;
};
