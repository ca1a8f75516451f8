/*
 * Keeps a buffered picture of the diagram in step with the model and feeds user input to the
 * interaction machine. A repaint request from the canvas adds to m_dirty and queues a Qt update;
 * paintEvent redraws that region of m_buffer, copies the buffer out and lays the drag feedback on
 * top. The scroll bars lead and the canvas's scroll offset follows, both in zoomed pixels. Bar
 * ranges have to be refreshed before a bar is moved, or Qt clamps the new value to the old range.
 */
#include "canvas/canvas_view.h"

#include "canvas/hit_test.h"
#include "draw/canvas_drawing.h"
#include "draw/canvas_frame.h"
#include "render/qt_draw.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kHandleHalf = 2; // handles are 5 by 5, centred
constexpr int kScrollStep = 16;

QColor argb(quint32 c) {
    return QColor::fromRgba(c);
}

} // namespace

CanvasView::CanvasView(Canvas *canvas, QWidget *parent)
    : QAbstractScrollArea(parent), m_canvas(canvas), m_in(*canvas) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    // A line counts as hit within a screen-width-dependent tolerance, so that
    // wires stay as easy to catch on large screens as on small ones.
    const QScreen *s = screen();
    // 1280 pixels give 5 and 1920 give 7; a missing screen counts as 1280. This is the tolerance
    // at 100%, from which setZoomAt works out the others.
    m_baseLineTolerance = std::max(1, (s ? s->geometry().width() : 1280) / 256);
    m_in.lineTolerance = m_baseLineTolerance;
    m_in.setListener(&m_events);
    m_canvas->setRepaintListener(this);
    updateScrollBars();
}

CanvasView::~CanvasView() {
    // The canvas is not owned, so it must not keep a pointer to a view that is gone. m_events is
    // declared after m_in and destroyed before it, hence the machine lets go of it here.
    m_in.setListener(nullptr);
    m_canvas->setRepaintListener(nullptr);
}

// ---------------------------------------------------------------- repaints

QRect CanvasView::toClient(const QRect &canvasRect) const {
    if (m_canvas->zoom() == 1.0)
        return QRect(canvasToClient(canvasRect.topLeft()), canvasRect.size());
    // Every pixel the units touch, and the selection handles, which keep their
    // size on screen and so may reach past the units when zoomed out.
    const QPoint tl = canvasToClient(canvasRect.topLeft());
    // bottomRight() is the last pixel inside, so one more gives the outer edge before scaling.
    const QPoint br = canvasToClient(canvasRect.bottomRight() + QPoint(1, 1));
    constexpr int reach = kHandleHalf + 2;
    return QRect(tl, br).adjusted(-reach, -reach, reach, reach);
}

void CanvasView::canvasRepaintRect(const Rect &canvasRect) {
    const QRect r = toClient(qtRect(canvasRect)).intersected(viewport()->rect());
    // m_dirty tells paintEvent what to redraw in the buffer; update() alone would just copy the
    // old picture out again.
    if (!r.isEmpty()) {
        m_dirty += r;
        viewport()->update(r);
    }
    // Done for rectangles outside the view too: an object moved out there can still lengthen the
    // scroll range.
    scheduleExtentUpdate();
}

void CanvasView::canvasRepaintAll() {
    m_dirty = QRegion(viewport()->rect());
    viewport()->update();
    scheduleExtentUpdate();
}

void CanvasView::scheduleExtentUpdate() {
    // Objects move and wires change through repaint requests; the extent is
    // worked out once after a burst of them, not per request.
    if (m_extentPending) return;
    m_extentPending = true;
    // A zero timer fires once control is back in the event loop, and `this` as context drops it if
    // the view is gone. The flag is cleared first because updateScrollBars may repaint everything
    // and so schedule another pass.
    QTimer::singleShot(0, this, [this] {
        m_extentPending = false;
        updateScrollBars();
    });
}

// Sets the ranges from the zoomed extent, then brings the canvas's offset into line with the bars.
// A diagram 1000 wide at 150% is 1500 pixels; in a view of 600 the bar runs from 0 to 900.
void CanvasView::updateScrollBars() {
    const QRect extent = qtRect(m_canvas->diagramExtent());
    const QSize zoomed(int(std::ceil(extent.width() * zoom())),
                       int(std::ceil(extent.height() * zoom())));
    const QSize view = viewport()->size();
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    h->setPageStep(view.width());
    v->setPageStep(view.height());
    h->setRange(0, std::max(0, zoomed.width() - view.width()));
    v->setRange(0, std::max(0, zoomed.height() - view.height()));
    const QPoint offset(h->value(), v->value());
    if (offset != qtPoint(m_canvas->scrollOffset())) {
        m_canvas->setScrollOffset(corePoint(offset));
        canvasRepaintAll();
    }
}

void CanvasView::scrollContentsBy(int, int) {
    // The offset is read from the bars, so the deltas are not needed. The whole buffer is redrawn
    // since its contents have shifted.
    m_canvas->setScrollOffset(Point(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    m_dirty = QRegion(viewport()->rect());
    viewport()->update();
}

void CanvasView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    m_dirty = QRegion(viewport()->rect());
}

// ---------------------------------------------------------------- painting

void CanvasView::paintEvent(QPaintEvent *) {
    const qreal dpr = viewport()->devicePixelRatioF();
    // The buffer is held in device pixels: a view of 800 by 600 at ratio 1.5 needs 1200 by 900.
    // With the ratio set on the image, painting stays in widget coordinates.
    const QSize want = viewport()->size() * dpr;
    if (m_buffer.size() != want) {
        m_buffer = QImage(want, QImage::Format_ARGB32_Premultiplied);
        m_buffer.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, so the old dirty region is not enough.
        m_dirty = QRegion(viewport()->rect());
    }
    // Only what the model asked for is drawn again; everything else of the
    // buffer is still right, so exposes and feedback moves are plain copies.
    if (!m_dirty.isEmpty()) {
        QPainter bp(&m_buffer);
        // The bounding box passed below can be larger than the region; the clip keeps the rest of
        // the buffer untouched.
        bp.setClipRegion(m_dirty);
        PaintCanvas(bp, m_dirty.boundingRect());
        m_dirty = QRegion();
    }
    QPainter p(viewport());
    p.drawImage(QPoint(0, 0), m_buffer);
    drawFeedback(p);
}

void CanvasView::PaintCanvas(QPainter &p, const QRect &clientArea) {
    const QPoint scroll = qtPoint(m_canvas->scrollOffset());
    const double z = m_canvas->zoom();
    draw::CanvasFrame frame;
    frame.clientArea = coreRect(clientArea);
    frame.handles = PaintSelectionHandles;
    frame.focused = hasFocus();
    m_scratch.clear();
    draw::composeCanvas(m_scratch, *m_canvas, frame,
                        [&](draw::DrawList &below, CanvasObject &o, const Rect &r) {
                            // What lies under the object goes first; its content the owner paints.
                            if (!below.empty()) {
                                render::replay(p, below);
                                below.clear();
                            }
                            // Pictures and text are drawn afresh in canvas units at every zoom,
                            // so they stay sharp.
                            p.save();
                            // The scroll offset is in zoomed pixels, so the translation comes
                            // before the scale: with offset 50 and zoom 2, canvas x 100 lands at
                            // 100 * 2 - 50 = 150.
                            p.translate(-scroll);
                            p.scale(z, z);
                            if (OnDrawObject) {
                                ++m_drawnObjects;
                                OnDrawObject(this, &o, p, qtRect(r));
                            } else {
                                DefaultDrawObject(p, &o, qtRect(r));
                            }
                            // Undoes the scale and whatever pen, font or clip the handler left,
                            // before the next list is replayed in client pixels.
                            p.restore();
                        });
    render::replay(p, m_scratch);
}

void CanvasView::DefaultDrawObject(QPainter &p, CanvasObject *o, const QRect &r) {
    if (o->text.empty() || r.isEmpty()) return;
    // Starting from the widget's font, an empty name or a size of 0 keeps its family or size.
    QFont f = font();
    if (!o->fontName.empty()) f.setFamily(qtText(o->fontName));
    // A negative size is a character height in pixels, a positive one points.
    if (o->fontSize < 0)
        f.setPixelSize(-o->fontSize);
    else if (o->fontSize > 0)
        f.setPointSize(o->fontSize);
    f.setBold(o->fontBold);
    p.setFont(f);
    p.setPen(argb(o->textColor));
    // Indexed by the alignment numbers; min() maps values above 2 to the last entry, so they do
    // not read past the table.
    static constexpr Qt::Alignment horz[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment vert[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    p.drawText(
        r, horz[std::min<int>(o->horizontalAlign, 2)] | vert[std::min<int>(o->verticalAlign, 2)],
        qtText(o->text));
}

QRect CanvasView::feedbackClientRect() const {
    const QRect b = qtRect(m_in.feedback().bounds());
    if (b.isNull()) return QRect();
    return toClient(b).adjusted(-2, -2, 2, 2); // room for the 2-pixel warning pen
}

void CanvasView::drawFeedback(QPainter &p) {
    m_scratch.clear();
    draw::drawDragFeedback(m_scratch, m_in.feedback(), m_canvas->scrollOffset(), zoom());
    render::replay(p, m_scratch);
}

// ------------------------------------------------------------------- input

CanvasMouse CanvasView::toCanvasMouse(QMouseEvent *e, bool doubleClick) {
    QPoint pos = e->position().toPoint();
    const QRect client = viewport()->rect();
    // While confined, a position outside is pulled to the nearest edge pixel: in a view 400 wide,
    // x 450 becomes 399. insideClient below is judged by the corrected position.
    if (m_confined && !client.contains(pos)) {
        pos.setX(std::clamp(pos.x(), client.left(), client.right()));
        pos.setY(std::clamp(pos.y(), client.top(), client.bottom()));
        // Bring the pointer itself back, as the drag confines it to the view.
        QCursor::setPos(viewport()->mapToGlobal(pos));
    }
    CanvasMouse m;
    m.pos = corePoint(pos);
    // The canvas's button and modifier numbers are the toolkit's own.
    m.button = MouseButtons(e->button());
    m.buttons = MouseButtons(e->buttons().toInt());
    m.modifiers = KeyModifiers(e->modifiers().toInt());
    m.doubleClick = doubleClick;
    m.hasFocus = hasFocus();
    m.insideClient = client.contains(pos);
    return m;
}

void CanvasView::mousePressEvent(QMouseEvent *e) {
    // Focus is taken before the record is built, since the record carries hasFocus().
    setFocus(Qt::MouseFocusReason);
    // Called before the machine sees the press, so the owner can note the state before it changes;
    // mouseReleaseEvent sends the matching OnActionEnd.
    if (OnActionBegin) OnActionBegin(this);
    m_in.press(toCanvasMouse(e, false));
    e->accept();
}

// Qt delivers the second press of a double-click as this event alone.
void CanvasView::mouseDoubleClickEvent(QMouseEvent *e) {
    if (OnActionBegin) OnActionBegin(this);
    m_in.press(toCanvasMouse(e, true));
    e->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent *e) {
    m_in.move(toCanvasMouse(e, false));
    e->accept();
}

void CanvasView::mouseReleaseEvent(QMouseEvent *e) {
    m_in.release(toCanvasMouse(e, false));
    e->accept();
    // Comes after the machine has handled the release, so changes made on the drop fall inside the
    // action.
    if (OnActionEnd) OnActionEnd(this, 0);
}

void CanvasView::keyPressEvent(QKeyEvent *e) {
    // Zoom keys bypass the machine and the action handlers, as zoom is no edit. During a drag they
    // go to the machine instead, because zooming would abort the drag.
    if ((e->modifiers() & Qt::ControlModifier) && !m_in.canvasDragActive()) {
        switch (e->key()) {
        case Qt::Key_Equal:
        case Qt::Key_Plus: zoomIn(); return;
        case Qt::Key_Minus: zoomOut(); return;
        case Qt::Key_0: resetZoom(); return;
        default: break;
        }
    }
    if (OnActionBegin) OnActionBegin(this);
    const bool used = m_in.keyDown(e->key(), KeyModifiers(e->modifiers().toInt()));
    if (OnActionEnd) OnActionEnd(this, e->key());
    if (used) {
        e->accept();
        return;
    }
    // The event stays accepted, so a key the machine did not use in mid-drag neither scrolls here
    // nor reaches the parent.
    if (m_in.canvasDragActive()) return;
    // Keys that scroll the view: the page keys and Ctrl with the arrows.
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (plain && !ctrl) {
        switch (e->key()) {
        case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return;
        case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
        case Qt::Key_Home: h->setValue(0), v->setValue(0); return;
        case Qt::Key_End: h->setValue(h->maximum()), v->setValue(v->maximum()); return;
        default: break;
        }
    }
    if (plain && ctrl) {
        switch (e->key()) {
        case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        default: break;
        }
    }
    e->ignore();
}

void CanvasView::wheelEvent(QWheelEvent *e) {
    // Scrolling under a running drag would shift its client coordinates.
    if (m_in.drag() != CanvasInteraction::DragNone) {
        e->accept();
        return;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        // Qt reports 120 per notch of a common wheel, so -240 zooms out two steps, about the point
        // under the pointer.
        const int notches = e->angleDelta().y() / 120;
        if (notches != 0) zoomStep(notches, e->position().toPoint());
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void CanvasView::hideEvent(QHideEvent *e) {
    // A drag cut short by the view going away still ends, so the owner's
    // pause is lifted.
    if (m_in.drag() != CanvasInteraction::DragNone) m_in.abortDrag();
    QAbstractScrollArea::hideEvent(e);
}

// ------------------------------------------------------- machine's reports

void CanvasView::Events::onDragStart() {
    // Calling an empty std::function throws, so this and the owner reports below test the handler
    // first.
    if (view->onDragStart) view->onDragStart(view);
}

void CanvasView::Events::onDragEnd() {
    if (view->onDragEnd) view->onDragEnd(view);
}

void CanvasView::Events::onObjectClick(CanvasObject *item) {
    if (view->onObjectClick) view->onObjectClick(view, item);
}

void CanvasView::Events::onMouseDown(const CanvasMouse &m) {
    if (view->onMouseDown)
        view->onMouseDown(view, Qt::MouseButton(m.button),
                          Qt::KeyboardModifiers::fromInt(int(m.modifiers)), m.pos.x(), m.pos.y());
}

void CanvasView::Events::onMouseUp(const CanvasMouse &m) {
    if (view->onMouseUp)
        view->onMouseUp(view, Qt::MouseButton(m.button),
                        Qt::KeyboardModifiers::fromInt(int(m.modifiers)), m.pos.x(), m.pos.y());
}

void CanvasView::Events::onMoveRefused(Point client) {
    if (view->onMoveRefused) view->onMoveRefused(view, client.x(), client.y());
}

void CanvasView::Events::onClick() {
    if (view->onClick) view->onClick(view);
}

void CanvasView::Events::onDoubleClick() {
    if (view->onDoubleClick) view->onDoubleClick(view);
}

void CanvasView::Events::confinePointer(bool confine) {
    view->m_confined = confine;
}

// Updates the place the feedback left as well as the new one. m_dirty stays as it is: the copy
// from the buffer restores the picture under the old feedback.
void CanvasView::Events::dragFeedbackChanged() {
    const QRect now = view->feedbackClientRect();
    const QRect old = view->m_feedbackShown;
    view->m_feedbackShown = now;
    if (!old.isEmpty()) view->viewport()->update(old);
    if (!now.isEmpty()) view->viewport()->update(now);
}

void CanvasView::Events::scrollIntoView(const Rect &canvasRect) {
    QScrollBar *h = view->horizontalScrollBar(), *v = view->verticalScrollBar();
    // The object may have just moved past the old range, which would clamp the values set below.
    view->updateScrollBars();
    const QSize vs = view->viewport()->size();
    const QPoint off = qtPoint(view->m_canvas->scrollOffset());
    // In zoomed pixels from the diagram's origin, as the scroll bars count.
    const QRect r = view->toClient(qtRect(canvasRect)).translated(off);
    // Scrolls just far enough: in a view 400 wide at offset 0, a right edge at 449 sets the bar to
    // 50.
    if (r.left() < off.x())
        h->setValue(r.left());
    else if (r.right() >= off.x() + vs.width())
        h->setValue(r.right() + 1 - vs.width());
    if (r.top() < off.y())
        v->setValue(r.top());
    else if (r.bottom() >= off.y() + vs.height())
        v->setValue(r.bottom() + 1 - vs.height());
}

// -------------------------------------------------------------------- zoom

namespace {
// Must stay ascending for the binary searches in zoomStep; the ends match MinZoom and MaxZoom.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
} // namespace

void CanvasView::setZoom(double z) {
    setZoomAt(z, viewport()->rect().center());
}

void CanvasView::setZoomAt(double z, QPoint anchor) {
    z = std::clamp(z, MinZoom, MaxZoom);
    const double old = m_canvas->zoom();
    // Compared after clamping, so zooming on at a limit emits no signal and leaves a drag running.
    if (z == old) return;
    // A drag's start point is in client pixels of the old zoom.
    if (m_in.drag() != CanvasInteraction::DragNone) m_in.abortDrag();
    // The canvas point under the anchor, kept in fractions. Anchor 200, offset 100 and zoom 1 give
    // 300; at zoom 2 the offset must become 300 * 2 - 200 = 400 to hold it there.
    const QPointF under = (QPointF(anchor + qtPoint(m_canvas->scrollOffset()))) / old;
    m_canvas->setZoom(z);
    // Divided by the zoom to stay about the same on screen: a base of 5 becomes 20 at 25% and 3 at
    // 200%, and does not fall below 1.
    m_in.lineTolerance = std::max(1, int(std::lround(m_baseLineTolerance / z)));
    // The new ranges come first, or the values set below would be clamped to the old ones.
    updateScrollBars();
    const QPointF want = under * z - QPointF(anchor);
    horizontalScrollBar()->setValue(int(std::lround(want.x())));
    verticalScrollBar()->setValue(int(std::lround(want.y())));
    m_canvas->setScrollOffset(Point(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    canvasRepaintAll();
    emit zoomChanged(z);
}

// Walks the step table from the present zoom, which may lie between steps after fitToWindow: from
// 0.8 one step up gives 1.0, one down 0.75. The 1e-6 margin keeps a zoom that equals a step from
// finding itself again.
void CanvasView::zoomStep(int steps, QPoint anchor) {
    double z = zoom();
    for (; steps > 0; --steps) {
        const auto *next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z + 1e-6);
        if (next != std::end(kZoomSteps)) z = *next;
    }
    for (; steps < 0; ++steps) {
        const auto *at = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z - 1e-6);
        if (at != std::begin(kZoomSteps)) z = *(at - 1);
    }
    setZoomAt(z, anchor);
}

void CanvasView::zoomIn() {
    zoomStep(1, viewport()->rect().center());
}

void CanvasView::zoomOut() {
    zoomStep(-1, viewport()->rect().center());
}

void CanvasView::resetZoom() {
    setZoom(1.0);
}

void CanvasView::fitToWindow() {
    const QRect extent = qtRect(m_canvas->diagramExtent());
    const QSize view = viewport()->size();
    double z = 1.0;
    constexpr int margin = 4; // the last unit's pixels land inside, not on the edge
    // An empty diagram stays at 100%, which also avoids dividing by zero. An extent of 1000 by 500
    // in a view of 504 by 404 gives 0.5, the smaller of 0.5 and 0.8.
    if (extent.width() > 0 && extent.height() > 0)
        z = std::min({1.0, double(view.width() - margin) / extent.width(),
                      double(view.height() - margin) / extent.height()});
    setZoomAt(z, QPoint(0, 0));
    // setZoomAt returns early when the zoom is unchanged, so the bars are sent to the origin here.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CanvasView::showCircuit() {
    QRect drawn;
    for (int i = 0; i < m_canvas->objectCount(); ++i)
        if (m_canvas->objectAt(i)->visible()) drawn |= qtRect(m_canvas->objectAt(i)->boundsRect());
    for (int i = 0; i < m_canvas->connectionCount(); ++i)
        if (m_canvas->connectionAt(i)->visible())
            drawn |= qtRect(m_canvas->connectionAt(i)->boundsRect());
    updateScrollBars(); // the ranges of the circuit just loaded
    // A circuit drawn far from the origin would open in a narrow canvas showing
    // little of itself, the microcontroller often off the edge.
    constexpr int margin = 8;
    const double z = zoom();
    const QSize view = viewport()->size();
    // Works in zoomed pixels along one axis. In a view of 600 at 100%, a circuit from 500 to 900
    // starts at 500 - 8 = 492, while one ending at 500 gives 0.
    const auto start = [&](int low, int high, int size) {
        return drawn.isEmpty() || high * z < size ? 0 : std::max(0, int((low - margin) * z));
    };
    horizontalScrollBar()->setValue(start(drawn.left(), drawn.right() + 1, view.width()));
    verticalScrollBar()->setValue(start(drawn.top(), drawn.bottom() + 1, view.height()));
    updateScrollBars();
}
