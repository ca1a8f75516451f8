#pragma once
// The schematic canvas on screen. It owns no diagram state: the model
// (Canvas) holds objects, connections and the selection, and the
// input machine (CanvasInteraction) decides what presses, moves, releases and
// keys mean. This widget paints the model into a back buffer, repaints only the
// rectangles the model asks for, draws drag feedback over the picture, and turns
// Qt events into the machine's records and the machine's reports into the
// owner's handlers.

#include "canvas/canvas.h"
#include "canvas/interaction.h"
#include "draw/draw_list.h"
#include "qt_core_types.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>

#include <functional>

class QPainter;

class CanvasView : public QAbstractScrollArea, public RepaintListener {
    Q_OBJECT
public:
    explicit CanvasView(Canvas *canvas, QWidget *parent = nullptr);
    ~CanvasView() override;

    Canvas *canvas() const { return m_canvas; }
    CanvasInteraction &Interaction() { return m_in; }

    // The owner's handlers; each may be left empty. OnDrawObject receives the
    // object's rectangle in canvas units, with the painter scaled and scrolled to
    // them, and replaces the default drawing of the object's text
    // (DefaultDrawObject draws it on request).
    using DrawObjectHandler = std::function<void(CanvasView *sender, CanvasObject *object,
                                                 QPainter &painter, const QRect &r)>;
    using NotifyHandler = std::function<void(CanvasView *sender)>;
    using ObjectHandler = std::function<void(CanvasView *sender, CanvasObject *item)>;
    using MouseHandler = std::function<void(CanvasView *sender, Qt::MouseButton button,
                                            Qt::KeyboardModifiers shift, int x, int y)>;
    DrawObjectHandler OnDrawObject;
    NotifyHandler onDragStart;
    NotifyHandler onDragEnd;
    ObjectHandler onObjectClick;
    MouseHandler onMouseDown;
    MouseHandler onMouseUp;
    NotifyHandler onClick;
    NotifyHandler onDoubleClick;
    // A move drag was put back; `x`, `y` is where it was dropped (client).
    std::function<void(CanvasView *sender, int x, int y)> onMoveRefused;
    // Bracket each user action on the canvas (a press to its release, one key
    // press), so the owner can record what the action changed as one edit.
    // `key` is the key of a key press, 0 for the mouse.
    NotifyHandler OnActionBegin;
    std::function<void(CanvasView *sender, int key)> OnActionEnd;

    // Zoom, a view setting only: the document never sees it.
    static constexpr double MinZoom = 0.25, MaxZoom = 4.0;
    double zoom() const { return m_canvas->zoom(); }

    QPoint clientToCanvas(QPoint p) const {
        return qtPoint(m_canvas->clientToCanvas(corePoint(p)));
    }
    QPoint canvasToClient(QPoint p) const {
        return qtPoint(m_canvas->canvasToClient(corePoint(p)));
    }
    QPoint clientToCanvas(int x, int y) const { return clientToCanvas(QPoint(x, y)); }
    QPoint canvasToClient(int x, int y) const { return canvasToClient(QPoint(x, y)); }
    CanvasObject *objectAtPoint(int x, int y) { return m_in.objectAtPoint(x, y); }
    quint16 hitCodeAtPoint(int x, int y) { return m_in.hitCodeAtPoint(x, y); }
    void holdRepaints() { m_canvas->holdRepaints(); }
    void releaseRepaints() { m_canvas->releaseRepaints(); }

    // The object's text, centred or placed as its text positions say.
    void DefaultDrawObject(QPainter &p, CanvasObject *object, const QRect &r);
    // Paints the part of the diagram under `clientArea` in the canvas's order
    // (draw::composeCanvas), each object's content by OnDrawObject.
    void PaintCanvas(QPainter &p, const QRect &clientArea);

    bool PointerConfined() const { return m_confined; }
    // How many objects the last paints handed to the owner-draw handler; lets
    // tests see that a small repaint stays small.
    int DrawnObjectCount() const { return m_drawnObjects; }
    void ResetDrawnObjectCount() { m_drawnObjects = 0; }

    // Off while a picture of the diagram is made for export.
    bool PaintSelectionHandles = true;

    // RepaintListener
    void canvasRepaintRect(const Rect &canvasRect) override;
    void canvasRepaintAll() override;

public Q_SLOTS:
    // Clamped to MinZoom..MaxZoom; the canvas point under `anchor` (client
    // coordinates; the view's centre when omitted) stays where it is.
    void setZoom(double zoom);
    void setZoomAt(double zoom, QPoint anchor);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // The whole diagram in the view, at most at 100%.
    void fitToWindow();
    // Scrolls a circuit that reaches past the view so that it starts at the
    // view's top left corner; one that fits from the origin is shown from there.
    void showCircuit();

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // Carries the machine's reports to the owner's handlers (the handler fields
    // share the events' names, so the listener cannot be this class itself).
    class Events final : public CanvasListener {
    public:
        explicit Events(CanvasView *v) : view(v) {}
        void onDragStart() override;
        void onDragEnd() override;
        void onObjectClick(CanvasObject *item) override;
        void onMouseDown(const CanvasMouse &m) override;
        void onMouseUp(const CanvasMouse &m) override;
        void onClick() override;
        void onDoubleClick() override;
        void confinePointer(bool confine) override;
        void dragFeedbackChanged() override;
        void scrollIntoView(const Rect &canvasRect) override;
        void onMoveRefused(Point client) override;
        CanvasView *view;
    };

    CanvasMouse toCanvasMouse(QMouseEvent *e, bool doubleClick);
    void scheduleExtentUpdate();
    void updateScrollBars();
    void drawFeedback(QPainter &p);
    QRect feedbackClientRect() const;
    QRect toClient(const QRect &canvasRect) const;
    void zoomStep(int steps, QPoint anchor);

    Canvas *m_canvas;
    CanvasInteraction m_in;
    Events m_events{this};
    QImage m_buffer;
    // Reused for the composed frame and the feedback of each repaint.
    draw::DrawList m_scratch;
    QRegion m_dirty;
    QRect m_feedbackShown;
    bool m_confined = false;
    bool m_extentPending = false;
    int m_drawnObjects = 0;
    int m_baseLineTolerance = 5;
};
