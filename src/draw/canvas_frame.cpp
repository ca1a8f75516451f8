#include "draw/canvas_frame.h"

#include "canvas/canvas.h"
#include "draw/canvas_drawing.h"

#include <algorithm>
#include <vector>

namespace draw {
namespace {

// Room around a selected object for its handles.
constexpr int SelectionGrowth = 3;

} // namespace

void toCanvasUnits(DrawList &l, Point scroll, double zoom) {
    l.translate(-scroll.x(), -scroll.y());
    l.scale(zoom, zoom);
}

void composeCanvas(DrawList &l, const Canvas &canvas, const CanvasFrame &frame,
                   const ObjectDrawer &drawObject) {
    const Rect &client = frame.clientArea;
    const Point scroll = canvas.scrollOffset();
    const double z = canvas.zoom();
    // The canvas units under the area; zoomed, also those it covers in part.
    const Rect area = z == 1.0 ? client.translated(scroll)
                               : Rect(canvas.clientToCanvas(client.topLeft()),
                                      canvas.clientToCanvas(Point(client.right(), client.bottom())))
                                     .adjusted(-1, -1, 1, 1);

    l.fillRect(client.x(), client.y(), client.width(), client.height(), canvas.color);

    // Each layer of wires in canvas units, even with none to draw: the frame
    // then records the view it was composed for.
    auto wires = [&](bool below) {
        l.save();
        toCanvasUnits(l, scroll, z);
        for (int i = 0; i < canvas.connectionCount(); ++i) {
            const Wire *w = canvas.connectionAt(i);
            if (w->visible() && w->belowObjects() == below && w->boundsRect().intersects(area))
                drawWire(l, *w);
        }
        l.restore();
    };
    wires(true);

    for (int i = 0; i < canvas.objectCount(); ++i) {
        CanvasObject *o = canvas.objectAt(i);
        if (!o->visible()) continue;
        const Rect r = o->boundsRect();
        const Rect reach = o->selected() ? r.adjusted(-SelectionGrowth, -SelectionGrowth,
                                                      SelectionGrowth, SelectionGrowth)
                                         : r;
        // Pins and other points have no area but still meet the one they lie in.
        if (!reach.intersects(area) && !(reach.isEmpty() && area.contains(reach.topLeft())))
            continue;
        if (o->shape() != ShapeNone) {
            l.save();
            toCanvasUnits(l, scroll, z);
            drawObjectFrame(l, *o, r, canvas.color);
            l.restore();
        }
        drawObject(l, *o, r);
    }

    wires(false);

    if (!frame.handles || ((canvas.options & OptionHideSelection) && !frame.focused)) return;
    // Handles keep their size on screen at every zoom.
    std::vector<Point> centres = selectionHandlePoints(canvas);
    for (Point &c : centres) c = canvas.canvasToClient(c);
    drawSelectionHandles(l, centres);
}

} // namespace draw
