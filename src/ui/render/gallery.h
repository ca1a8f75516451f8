#pragma once
// A review sheet: every part class side by side in the states it can show,
// drawn by the same routines the canvas uses.

#include "circuit/parts.h"

#include <QImage>

class Circuit;

namespace render {

// Places a part of the class for showing it, in a palette slot of its own
// class so the circuit lists it like a placed part; null if none is left.
Part *addExhibitPart(Circuit &c, PartClass cls);

QImage renderPartGallery();

} // namespace render
