#pragma once
// The owner-draw side of the schematic: turns a part's current state into
// pixels. The canvas view paints an object's default content and then hands
// each object to dxFlowChart1DrawObject; only part bodies get drawn here.

#include <QRect>

class QPainter;
class Circuit;
class TdxFcObject;
struct TSimuPart;

// Draws the part whose body object is `AObject` into `R` (the body's rectangle
// in client coordinates). Any other object (pins, the knob, decorations) gets
// nothing. After a potentiometer is drawn its wiper takes the knob's value, so
// every knob movement, which repaints the body, reaches the circuit.
void dxFlowChart1DrawObject(QPainter &p, Circuit &circuit, TdxFcObject *AObject, const QRect &R);

// Draws one part with its body's top-left corner at R.topLeft(), without any
// side effect on the circuit (palette icons, the gallery, tests).
void paintPart(QPainter &p, const TSimuPart *part, const QRect &R);
