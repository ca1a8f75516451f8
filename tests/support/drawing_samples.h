#pragma once
// Things drawn in pictures of the drawing: the desktop's reference pictures
// and the browser's replay of the same lists make them alike.

class Canvas;
class CanvasObject;
class InstrumentTraces;

// A capture for pictures of the scope chart: 160 points of eight traces, each
// a square wave at half the rate of the one above, trace 3 with a gap, trace 5
// stepping to the middle, and one tick that recorded nothing.
void fillSampleTraces(InstrumentTraces &t);

// The welcome banner as a new lesson shows it: a raised plate at (10, 10),
// 600 by 120, with the greeting centred in bold Song.
CanvasObject *addSampleBanner(Canvas &canvas);
