#pragma once
// What each part does, in a sentence a student can act on: the palette's
// tooltips and the canvas's tooltip over a part's body.

#include "circuit/catalog.h"

#include <QString>

QString partDescription(PartClass cls, bool normallyClosed = false);
// The palette item's caption, then its description.
QString paletteToolTip(int slot, const QString &caption);
