#pragma once
// The welcome banner the window shows on an empty canvas: a raised plate with
// the greeting centred on it.

#include <QRect>

class QPainter;
class CanvasObject;

namespace render {

void paintWelcomeBanner(QPainter &p, const CanvasObject &o, const QRect &r);

} // namespace render
