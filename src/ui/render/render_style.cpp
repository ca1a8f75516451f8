#include "render/render_style.h"

#include <QGuiApplication>

namespace render {

void installFontSubstitutions() {
    static bool done = false;
    if (done) return;
    done = true;
    const QStringList song = {QStringLiteral("AR PL UMing CN"),
                              QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
}

QFont songFont(int points, bool bold) {
    installFontSubstitutions();
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

void drawLabel(QPainter &p, int x, int y, const QString &text, int points, bool bold, QRgb colour) {
    p.setFont(songFont(points, bold));
    p.setPen(argb(colour));
    p.drawText(QRect(x, y, 4000, 400), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void drawMarker(QPainter &p, int x, int y, QRgb colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(colour));
    p.drawEllipse(x, y, 7, 7);
}

void setPen(QPainter &p, QRgb colour, qreal width) {
    QPen pen(argb(colour), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void fillRect(QPainter &p, int x, int y, int w, int h, QRgb colour) {
    p.fillRect(x, y, w, h, argb(colour));
}

void filledOutlinedRect(QPainter &p, int x, int y, int w, int h, QRgb fill, QRgb outline) {
    p.fillRect(x, y, w, h, argb(fill));
    setPen(p, outline);
    p.drawRect(x, y, w, h);
}

} // namespace render
