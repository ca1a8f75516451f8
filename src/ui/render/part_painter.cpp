#include "render/part_painter.h"

#include "circuit/circuit.h"
#include "draw/part_drawing.h"
#include "render/qt_draw.h"

#include <QPainter>

namespace {

draw::PartPictures &partPictures() {
    static draw::PartPictures pictures;
    return pictures;
}

} // namespace

void paintPart(QPainter &p, const Part *part, const QRect &R) {
    if (!part) return;
    draw::PartPictures &pictures = partPictures();
    // Parts drawn once (icons, the gallery) leave lists behind; a bound keeps
    // them from piling up, and a full canvas rebuilds its few afterwards.
    if (pictures.size() > 512) pictures.clear();
    const draw::DrawList &list = pictures.of(*part, render::qtTextMetrics());
    p.save();
    p.translate(R.topLeft());
    render::replay(p, list);
    p.restore();
}

void paintPartBody(QPainter &p, Circuit &circuit, CanvasObject *body, const QRect &rect) {
    Part *part = circuit.partOfBody(body);
    if (!part) return;
    paintPart(p, part, rect);
    if (part->kind == PartClass::Potentiometer)
        circuit.updateWiperFromKnob(static_cast<Potentiometer *>(part));
}

namespace render {

void paintLcdDots(QPainter &p, const quint8 *dots) {
    draw::DrawList list;
    draw::drawLcdDots(list, dots);
    replay(p, list);
}

long partPictureBuilds() {
    return partPictures().builds();
}

} // namespace render
