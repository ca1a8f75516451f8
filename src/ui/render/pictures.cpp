#include "render/pictures.h"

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

struct PictureCache {
    std::array<std::unique_ptr<QSvgRenderer>, PictureCount> renderers;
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

void drawPicture(QPainter &p, int picture, const QRectF &target) {
    if (!hasPicture(picture)) return;
    // The renderer turns antialiasing on for its own drawing; keep that local.
    p.save();
    cache().renderers[picture]->render(&p, target);
    p.restore();
}

} // namespace render
