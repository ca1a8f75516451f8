/*
 * Exports the visible diagram as a PNG or SVG file. The picture's rectangle is measured first, the
 * view's own painting code then draws that area into an image or an SVG generator, and the data
 * goes through a QSaveFile, so the target is replaced only by the final commit.
 */
#include "canvas/canvas_export.h"

#include "canvas/canvas_view.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace canvas_export {

QRect pictureRect(const CanvasView &view, int margin) {
    const Canvas *c = view.canvas();
    QRect r;
    for (int i = 0; i < c->objectCount(); ++i) {
        const CanvasObject *o = c->objectAt(i);
        if (!o->visible()) continue;
        // Pins are points; they still belong in the picture.
        r |= o->boundsRect().isEmpty() ? QRect(o->left(), o->top(), 1, 1) : qtRect(o->boundsRect());
    }
    for (int i = 0; i < c->connectionCount(); ++i)
        if (c->connectionAt(i)->visible()) r |= qtRect(c->connectionAt(i)->boundsRect());
    // Tested before the margin is added, which would make an empty rectangle look like a picture.
    // exportPicture reports the empty result as an error.
    if (r.isEmpty()) return QRect();
    return r.adjusted(-margin, -margin, margin, margin);
}

void paintDiagram(CanvasView &view, QPainter &p, const QRect &canvasRect) {
    // The view paints client rectangles at its scroll offset; shifting the
    // painter instead leaves the view and its scroll bars untouched.
    // The picture is at 100% whatever the view's zoom: zoom is how the student
    // looks at the diagram, not part of it.
    Canvas *chart = view.canvas();
    // Zoom and handle flag are changed on the live view, so any new return in this function must
    // still restore both.
    const double zoom = chart->zoom();
    chart->setZoom(1.0);
    const QPoint scroll = qtPoint(chart->scrollOffset());
    const bool handles = view.PaintSelectionHandles;
    view.PaintSelectionHandles = false;
    p.save();
    // With scroll (30, 10) and a picture corner at (100, 50), the view paints that corner at (70,
    // 40); the shift of (-70, -40) brings it to (0, 0).
    p.translate(scroll - canvasRect.topLeft());
    p.setClipRect(canvasRect.translated(-scroll));
    view.PaintCanvas(p, canvasRect.translated(-scroll));
    p.restore();
    view.PaintSelectionHandles = handles;
    chart->setZoom(zoom);
}

bool exportPicture(CanvasView &view, const QString &path, QString *error) {
    auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg")
        return fail(QStringLiteral("只能导出 PNG 或 SVG 图片：%1").arg(path));
    const QRect area = pictureRect(view);
    if (area.isEmpty()) return fail(QStringLiteral("画布上没有可导出的内容。"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (suffix == u"png") {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the writer reads the image.
            QPainter p(&image);
            paintDiagram(view, p, area);
        }
        QImageWriter writer(&file, "png");
        if (!writer.write(image)) {
            // Drops the partial data and leaves an existing target as it was.
            file.cancelWriting();
            return fail(writer.errorString());
        }
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(area.size());
        svg.setViewBox(QRect(QPoint(0, 0), area.size()));
        svg.setTitle(QFileInfo(path).completeBaseName());
        QPainter p;
        if (!p.begin(&svg)) {
            file.cancelWriting();
            return fail(QStringLiteral("无法生成 SVG 图片。"));
        }
        paintDiagram(view, p, area);
        // Ending the painter makes the generator finish the SVG document, so it must come before
        // the commit.
        p.end();
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

} // namespace canvas_export
