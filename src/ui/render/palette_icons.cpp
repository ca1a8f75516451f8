/*
 * Turns a recorded part picture into a fixed-size palette pixmap. The drawing list is replayed
 * into an off-screen image, cropped, thickened if it will shrink a lot, scaled and centred.
 */
#include "render/palette_icons.h"

#include "draw/palette_icon.h"
#include "qt_core_types.h"
#include "render/qt_draw.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace render {
namespace {

// Thickens strokes before a strong reduction: each pixel takes the most opaque
// pixel around it, so one-pixel lines survive being scaled to a third.
QImage thicken(const QImage &in, int radius) {
    // Writes go to a separate image, so thickened pixels never feed their neighbours. The QRgb
    // casts need a 32-bit format.
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            QRgb best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= in.height()) continue;
                const QRgb *src = reinterpret_cast<const QRgb *>(in.constScanLine(yy));
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx >= 0 && xx < in.width() && qAlpha(src[xx]) > qAlpha(best))
                        best = src[xx];
                }
            }
            dst[x] = best;
        }
    }
    return out;
}

QPixmap makeIcon(const draw::PaletteIconPicture &src) {
    // One spare pixel on each side keeps strokes on the edge; the painter and the crop are both
    // shifted by 1 to match.
    QImage body(src.width + 2, src.height + 2, QImage::Format_ARGB32_Premultiplied);
    body.fill(Qt::transparent);
    {
        QPainter p(&body);
        p.translate(1, 1);
        replay(p, src.list);
    }
    QImage cropped = body.copy(qtRect(src.crop).translated(1, 1));
    const double scale =
        double(PaletteIconSize - 2) / std::max(src.crop.width(), src.crop.height());
    // With 36 usable pixels, a crop 100 wide gives 0.36 and radius 2, one 60 wide gives 0.6 and
    // radius 1.
    if (scale < 0.7) cropped = thicken(cropped, scale < 0.4 ? 2 : 1);
    const QImage scaled = cropped.scaled(PaletteIconSize - 2, PaletteIconSize - 2,
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage icon(PaletteIconSize, PaletteIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    // A 36 by 18 result lands at (1, 10).
    p.drawImage((PaletteIconSize - scaled.width()) / 2, (PaletteIconSize - scaled.height()) / 2,
                scaled);
    // The painter must let go of the image before it is converted.
    p.end();
    return QPixmap::fromImage(icon);
}

} // namespace

QPixmap paletteIcon(int icon) {
    draw::PaletteIconPicture picture;
    if (!draw::paletteIconPicture(icon, picture, qtTextMetrics())) return QPixmap();
    return makeIcon(picture);
}

} // namespace render
