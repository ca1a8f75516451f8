#pragma once
// A review sheet: every part class side by side in the states it can show,
// drawn by the same routines the canvas uses.

#include <QImage>

namespace render {

QImage renderPartGallery();

} // namespace render
