#pragma once
// The palette's 38 by 38 icons, drawn from the parts' own artwork.

#include "draw/palette_icon.h"

#include <QPixmap>

namespace render {

using draw::PaletteIconSize;

// The icon with this number in the palette's image list; a null pixmap for a
// number no palette item uses.
QPixmap paletteIcon(int icon);

} // namespace render
