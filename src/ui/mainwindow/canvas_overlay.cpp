/*
 * Stretches a mouse-transparent child over the viewport and paints the pending pin's ring and a
 * dashed drop outline on it. The ring's place is asked for at each paint, so a change there needs
 * an update() from outside; the outline is stored and repaints itself.
 */
#include "mainwindow/canvas_overlay.h"

#include "qt_core_types.h"
#include "render/qt_draw.h"

#include <QEvent>
#include <QPainter>

CanvasOverlay::CanvasOverlay(QWidget *viewport) : QWidget(viewport) {
    setObjectName(QStringLiteral("canvasOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(viewport->rect());
    viewport->installEventFilter(this);
    show();
}

bool CanvasOverlay::eventFilter(QObject *watched, QEvent *e) {
    if (watched == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void CanvasOverlay::setDropOutline(const QRect &client) {
    if (client == m_drop) return;
    // The old place is repainted as well, or the previous outline would stay on screen.
    update(m_drop.adjusted(-2, -2, 2, 2));
    m_drop = client;
    update(m_drop.adjusted(-2, -2, 2, 2));
}

void CanvasOverlay::paintEvent(QPaintEvent *) {
    QPoint pin;
    const bool ring = pendingPin && pendingPin(&pin);
    if (!ring && m_drop.isNull()) return;
    QPainter p(this);
    if (ring) {
        draw::DrawList l;
        draw::drawPendingPin(l, corePoint(pin));
        render::replay(p, l);
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_drop.isNull()) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.setBrush(QColor(0, 90, 200, 30));
        // A one-pixel pen draws one pixel past the size, so 40 by 20 is passed as 39 by 19.
        p.drawRect(m_drop.adjusted(0, 0, -1, -1));
    }
}
