/*
 * Turns a press, move and release on the palette's lists into a drag by filtering the events of
 * their viewports. A left press on an item stores its slot, a move past the start distance begins
 * the drag and reports it through onHover, and a release over the canvas ends in onDrop. finish()
 * resets the state both at the end of a drag and before each new press.
 */
#include "mainwindow/palette_drag.h"

#include "mainwindow/part_palette.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

PaletteDrag::PaletteDrag(PartPalette *palette, QWidget *canvasViewport)
    : QObject(palette), m_canvas(canvasViewport) {
    // Only lists that exist now are filtered, so the palette must be fully built first.
    for (QListWidget *list : palette->findChildren<QListWidget *>())
        list->viewport()->installEventFilter(this);
}

void PaletteDrag::finish() {
    // Override cursors form a stack, so one is popped only if a drag pushed it.
    if (m_dragging) {
        QApplication::restoreOverrideCursor();
        if (onHover) onHover(-1, QPoint(), false);
    }
    m_dragging = false;
    m_slot = -1;
}

bool PaletteDrag::eventFilter(QObject *watched, QEvent *e) {
    auto *viewport = static_cast<QWidget *>(watched);
    auto *list = qobject_cast<QListWidget *>(viewport->parentWidget());
    if (!list) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        finish();
        if (m->button() != Qt::LeftButton) return false;
        QListWidgetItem *it = list->itemAt(m->position().toPoint());
        if (!it) return false;
        m_slot = it->data(Qt::UserRole).toInt();
        m_pressAt = m->position().toPoint();
        return false; // the list still sees the press, for its click
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m_slot < 0 || !(m->buttons() & Qt::LeftButton)) return false;
        if (!m_dragging) {
            if ((m->position().toPoint() - m_pressAt).manhattanLength() <
                QApplication::startDragDistance())
                return false;
            m_dragging = true;
            QApplication::setOverrideCursor(Qt::DragCopyCursor);
        }
        // Outside the canvas the slot is still reported, with `over` false; slot -1 comes from
        // finish().
        const QPoint client =
            m_canvas->mapFromGlobal(viewport->mapToGlobal(m->position())).toPoint();
        if (onHover) onHover(m_slot, client, m_canvas->rect().contains(client));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (!m_dragging) {
            m_slot = -1;
            return false;
        }
        // finish() sets m_slot to -1, so the slot is copied first; onDrop then runs with the drag
        // already over.
        const int slot = m_slot;
        const QPoint client =
            m_canvas->mapFromGlobal(viewport->mapToGlobal(m->position())).toPoint();
        finish();
        if (m_canvas->rect().contains(client) && onDrop) onDrop(slot, client);
        // Swallowed: a drag is no click on the item it started from.
        return true;
    }
    default: return false;
    }
}
