#include "render/welcome_banner.h"

#include "canvas/canvas.h"
#include "qt_core_types.h"

#include <QPainter>

namespace render {

void paintWelcomeBanner(QPainter &p, const CanvasObject &o, const QRect &r) {
    p.save();
    p.fillRect(r, QColor::fromRgba(o.backgroundColor));
    // A raised edge, outer and inner.
    const QColor light(255, 255, 255), mid(227, 227, 227), shadow(160, 160, 160),
        dark(105, 105, 105);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect in = r.adjusted(1, 1, -1, -1);
    p.setPen(mid);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(shadow);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
    QFont f(qtText(o.fontName));
    f.setPixelSize(16);
    f.setBold(o.fontBold);
    p.setFont(f);
    p.setPen(Qt::red);
    p.drawText(r, Qt::AlignCenter, qtText(o.text));
    p.restore();
}

} // namespace render
