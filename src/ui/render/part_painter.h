#pragma once
// The owner-draw side of the schematic: turns a part's current state into
// pixels. The canvas view paints an object's default content and then hands
// each object to paintPartBody; only part bodies get drawn here.

#include <QRect>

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
