#pragma once
// Drawing vocabulary shared by the part painters: the named colours, the label
// fonts and the pin marker. Every painter draws with the painter's origin moved
// to the body's top-left corner, so all coordinates here are body-relative.

#include "qt_core_types.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

namespace render {

// ARGB. The LED lens colours carry alpha so that whatever is drawn beneath the lens
// (the body's outline and shading) shows through it, lit or dark.
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb Grey = 0xFF808080;
inline constexpr QRgb LightGrey = 0xFFC0C0C0;
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb DarkRed = 0xFF800000;
inline constexpr QRgb Blue = 0xFF0000FF;
inline constexpr QRgb Green = 0xFF00FF00;
inline constexpr QRgb DisplayGreen = 0xFF00FF64;
inline constexpr QRgb LcdPixelGreen = 0xFF00DC55;
inline constexpr QRgb LedOn = 0xEBFF0000;
inline constexpr QRgb LedOff = 0xB4A80000;
inline constexpr QRgb LedHighlightOff = 0xB4FFFFFF;

inline QColor argb(QRgb c) {
    return QColor::fromRgba(c);
}

// Maps the Song face the labels ask for onto a Song-style CJK font that a
// Debian desktop actually has; without it Han glyphs fall back to whatever
// CJK font fontconfig picks first. Idempotent, needs a QGuiApplication.
void installFontSubstitutions();

// The label face at a size in points.
QFont songFont(int points, bool bold = false);

// Text with its layout box's top-left at (x, y).
void drawLabel(QPainter &p, int x, int y, const QString &text, int points = 9, bool bold = false,
               QRgb colour = Black);
// The same for the core's own texts (part names, readings).
inline void drawLabel(QPainter &p, int x, int y, const std::string &text, int points = 9,
                      bool bold = false, QRgb colour = Black) {
    drawLabel(p, x, y, qtText(text), points, bold, colour);
}

// A pin marker: a filled 7 by 7 circle with its top-left at (x, y).
void drawMarker(QPainter &p, int x, int y, QRgb colour = Grey);

void setPen(QPainter &p, QRgb colour, qreal width = 1.0);
void fillRect(QPainter &p, int x, int y, int w, int h, QRgb colour);
// A rectangle filled and outlined, the outline on the rectangle's edge as a
// one-pixel pen draws it (covering w + 1 by h + 1 pixels).
void filledOutlinedRect(QPainter &p, int x, int y, int w, int h, QRgb fill, QRgb outline);

} // namespace render
