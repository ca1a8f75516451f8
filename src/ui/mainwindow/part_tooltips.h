#pragma once
// The palette's tooltips, from the core's descriptions of the parts.

#include <QString>

// The palette item's caption, then its description.
QString paletteToolTip(int slot, const QString &caption);
