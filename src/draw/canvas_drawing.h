#pragma once
// The canvas's own drawing around the parts: wires, framed objects, the
// selection handles, the outlines a drag shows and the welcome banner.

#include "base/geometry.h"
#include "draw/draw_list.h"

#include <vector>

class Canvas;
class CanvasObject;
class Wire;
struct DragFeedback;

namespace draw {

// A wire in canvas units. Curved wires are drawn antialiased, every other
// style aliased on whole pixels.
void drawWire(DrawList &l, const Wire &w);

// A framed object's background and edges over `r` (canvas units); the frame
// is raised when the object has a bevel. `canvasColour` shows through an
// object without a background of its own.
void drawObjectFrame(DrawList &l, const CanvasObject &o, const Rect &r, Colour canvasColour);

// The canvas points where handles show: eight around every selected object
// (knobs have none) and one on every drawn point of a selected wire.
std::vector<Point> selectionHandlePoints(const Canvas &canvas);

// Five by five handles centred on the points, in client pixels: they keep
// their size at every zoom.
void drawSelectionHandles(DrawList &l, const std::vector<Point> &clientCentres);

// What a drag shows over the canvas, from client pixels at `zoom` with the
// view scrolled by `scroll`: inverted outlines, or a red dashed one where the
// drop would be put back.
void drawDragFeedback(DrawList &l, const DragFeedback &fb, Point scroll, double zoom);

// The ring around the pin a new wire starts from, centred on `clientCentre`
// (client pixels): red and wider than any wire, so it reads as "waiting" on
// any part.
constexpr int PendingPinRadius = 6;
void drawPendingPin(DrawList &l, Point clientCentre);

// The welcome banner over `r`: a raised plate with the greeting in red.
void drawWelcomeBanner(DrawList &l, const CanvasObject &o, const Rect &r);

// Gives a framed object the banner's greeting, plate colour and centred bold
// Song face.
void styleWelcomeBanner(CanvasObject &o);

} // namespace draw
