#pragma once
// The desktop's executor of drawing lists: each command becomes the QPainter
// call it stands for, with the same overload, so a list draws the pixels the
// painter would have drawn directly.

#include "draw/draw_list.h"

#include <QFont>

class QPainter;

namespace render {

// Replays the list onto the painter in its current state. The painter's save
// depth is back where it was afterwards, even for a list that saves more than
// it restores.
void replay(QPainter &p, const draw::DrawList &list);

// The desktop's font for a role and size.
QFont qtFont(const draw::Font &font);

// Text measured in the fonts qtFont gives.
const draw::TextMetrics &qtTextMetrics();

} // namespace render
