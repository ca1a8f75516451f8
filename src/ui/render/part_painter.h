#pragma once
// The owner-draw side of the schematic: replays a part's picture from the
// drawing library. The canvas view paints an object's default content and then
// hands each object to paintPartBody; only part bodies get drawn here.

#include <QRect>
#include <QtGlobal>

class QPainter;
class Circuit;
class CanvasObject;
struct Part;

// Draws the part whose body object is `body` into `rect` (the body's rectangle
// in client coordinates). Any other object (pins, the knob, decorations) gets
// nothing. After a potentiometer is drawn its wiper takes the knob's value, so
// every knob movement, which repaints the body, reaches the circuit.
void paintPartBody(QPainter &p, Circuit &circuit, CanvasObject *body, const QRect &rect);

// Draws one part with its body's top-left corner at R.topLeft(), without any
// side effect on the circuit (palette icons, the gallery, tests).
void paintPart(QPainter &p, const Part *part, const QRect &R);

namespace render {

// The LCD drawn from an explicit dot image (layout as draw::lcdDotImage), with
// the painter's origin at the body's top-left corner.
void paintLcdDots(QPainter &p, const quint8 *dots);

// How many part pictures have been built so far (each is kept until its part
// changes).
long partPictureBuilds();

} // namespace render
