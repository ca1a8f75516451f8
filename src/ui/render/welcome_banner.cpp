/*
 * Records the banner into a temporary drawing list, then replays it at once on the painter.
 */
#include "render/welcome_banner.h"

#include "draw/canvas_drawing.h"
#include "qt_core_types.h"
#include "render/qt_draw.h"

namespace render {

void paintWelcomeBanner(QPainter &p, const CanvasObject &o, const QRect &r) {
    draw::DrawList l;
    draw::drawWelcomeBanner(l, o, coreRect(r));
    replay(p, l);
}

} // namespace render
