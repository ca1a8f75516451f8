#pragma once
// Pictures of the diagram for worksheets and reports: PNG or SVG, drawn by the
// same painters as the screen (lit LEDs, displays and knobs as they are now),
// without selection handles or drag outlines.

#include <QRect>
#include <QString>

class CanvasView;
class QPainter;

namespace canvas_export {

// Everything drawn on the canvas, in canvas coordinates, with a margin; empty
// when nothing is.
QRect pictureRect(const CanvasView &view, int margin = 10);
// Paints `canvasRect` of the diagram with its top-left corner at (0, 0).
void paintDiagram(CanvasView &view, QPainter &p, const QRect &canvasRect);
// The format follows the file name's suffix (.png or .svg); the file is
// written whole or not at all. False with a message for the user.
bool exportPicture(CanvasView &view, const QString &path, QString *error);

} // namespace canvas_export
