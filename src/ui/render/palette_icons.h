#pragma once
// The palette's 38 by 38 icons, drawn from the parts' own artwork.

#include <QPixmap>

namespace render {

constexpr int PaletteIconSize = 38;

// The icon with this number in the palette's image list; a null pixmap for a
// number no palette item uses.
QPixmap paletteIcon(int icon);

} // namespace render
