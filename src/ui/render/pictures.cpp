#include "render/pictures.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <array>
#include <memory>

// Resources of a static library are only linked in when something refers to
// their initialiser; it must be named outside any namespace.
static void initPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace render {
namespace {

struct Raster {
    QSize size;
    qreal dpr = 0;
    QImage image;
};

struct PictureCache {
    std::array<std::unique_ptr<QSvgRenderer>, PictureCount> renderers;
    // Each picture is drawn at one fixed size, so one raster per picture is
    // enough; it is redone only if the size or the pixel ratio changes.
    std::array<Raster, PictureCount> rasters;
    PictureCache() {
        initPictureResources();
        for (int i = 0; i < PictureCount; ++i) {
            if (i == 2) continue;
            const QString name =
                QStringLiteral(":/pictures/BMP_%1emf").arg(i, 2, 10, QLatin1Char('0'));
            auto r = std::make_unique<QSvgRenderer>(name);
            // A picture that failed to parse leaves its part without artwork
            // rather than drawing garbage; the rest of the part still draws.
            if (r->isValid()) renderers[i] = std::move(r);
        }
    }
};

PictureCache &cache() {
    static PictureCache c;
    return c;
}

} // namespace

void loadPictures() {
    cache();
}

bool hasPicture(int picture) {
    return picture >= 0 && picture < PictureCount && cache().renderers[picture] != nullptr;
}

namespace {

bool isWhole(qreal v) {
    return v == qreal(qRound(v));
}

const QImage &rasterOf(int picture, QSize size, qreal dpr) {
    Raster &r = cache().rasters[picture];
    if (r.size != size || r.dpr != dpr || r.image.isNull()) {
        r.size = size;
        r.dpr = dpr;
        r.image = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
        r.image.setDevicePixelRatio(dpr);
        r.image.fill(Qt::transparent);
        QPainter ip(&r.image);
        cache().renderers[picture]->render(&ip, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return r.image;
}

} // namespace

void drawPicture(QPainter &p, int picture, const QRectF &target) {
    if (!hasPicture(picture)) return;
    // Upright pictures at whole-pixel places come from their raster; turned
    // ones (motor, servo horn) are drawn from the vectors each time.
    const QTransform &t = p.worldTransform();
    const QPointF origin = t.map(target.topLeft());
    if (t.type() <= QTransform::TxTranslate && isWhole(origin.x()) && isWhole(origin.y()) &&
        isWhole(target.width()) && isWhole(target.height())) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        p.drawImage(target.topLeft(), rasterOf(picture, target.size().toSize(), dpr));
        return;
    }
    // The renderer turns antialiasing on for its own drawing; keep that local.
    p.save();
    cache().renderers[picture]->render(&p, target);
    p.restore();
}

} // namespace render
