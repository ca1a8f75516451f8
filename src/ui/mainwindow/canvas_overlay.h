#pragma once
// Marks drawn over the canvas but never into the diagram: the ring around the
// pin a new wire starts from, and the outline of a part dragged in from the
// palette. A transparent child of the canvas's viewport, so the diagram's
// buffer, its repaints and its exports never see them.

#include "draw/canvas_drawing.h"

#include <QRect>
#include <QWidget>

#include <functional>

class CanvasOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CanvasOverlay(QWidget *viewport);

    // Where the pending pin is now, in client coordinates; nothing when none.
    std::function<bool(QPoint *client)> pendingPin;
    void setDropOutline(const QRect &client);
    QRect dropOutline() const { return m_drop; }
    // The ring's extent around a pin.
    static constexpr int RingRadius = draw::PendingPinRadius;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QRect m_drop;
};
