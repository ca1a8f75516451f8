// The symbol parts: inputs, outputs and supplies drawn around their pictures.
#include "render/paint_routines.h"
#include "render/pictures.h"
#include "render/render_style.h"

#include <QPainter>
#include <QPolygon>

namespace render {
namespace {

void line(QPainter &p, int x1, int y1, int x2, int y2) {
    p.drawLine(x1, y1, x2, y2);
}

// Leaves the painter without a pen, so a caller that draws lines afterwards must set one again.
void fillPolygon(QPainter &p, const QPolygon &poly, QRgb colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(colour));
    p.drawPolygon(poly);
}

// A picture turned about a point; the turn applies to the picture alone.
void drawPictureTurned(QPainter &p, int picture, const QRectF &target, QPointF centre,
                       qreal degrees) {
    // The painter applies these steps to the picture in reverse: the centre moves to the origin,
    // the turn happens there, and the centre moves back. Positive angles turn clockwise on screen.
    // The restore keeps labels and markers drawn later upright.
    p.save();
    p.translate(centre);
    p.rotate(degrees);
    p.translate(-centre);
    drawPicture(p, picture, target);
    p.restore();
}

// The LED lens and its crescent highlight; the highlight is given as offsets
// from its first point.
void paintLens(QPainter &p, int lensTop, QPoint highlightStart, bool lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(lit ? LedOn : LedOff));
    p.drawEllipse(4, lensTop, 36, 36);
    static const QPoint offsets[10] = {{0, 0}, {1, -1}, {5, -3},  {10, -4}, {9, 0},
                                       {3, 3}, {0, 9},  {-4, 10}, {-3, 5},  {-1, 1}};
    // Offsets are added to the start point, so the highlight follows the lens: from (13, 77), the
    // offset (10, -4) gives (23, 73).
    QPolygon hl;
    for (const QPoint &o : offsets) hl << highlightStart + o;
    fillPolygon(p, hl, lit ? White : LedHighlightOff);
}

// Two emission arrows pointing away from the diode, `dy` below the LED-to-VCC
// layout.
void paintEmission(QPainter &p, int dy) {
    fillPolygon(p, QPolygon({QPoint(43, 97 + dy), QPoint(47, 92 + dy), QPoint(50, 101 + dy)}),
                Black);
    fillPolygon(p, QPolygon({QPoint(40, 105 + dy), QPoint(44, 100 + dy), QPoint(47, 109 + dy)}),
                Black);
    // Needed for the arrow shafts, because the arrowheads were filled with the pen switched off.
    setPen(p, Black);
    line(p, 40, 100 + dy, 49, 88 + dy);
    line(p, 37, 108 + dy, 46, 96 + dy);
}

// An outlined triangle pointing down, with a bar through its tip 18 below top. The first point is
// repeated at the end because a polyline does not close itself.
void paintDiode(QPainter &p, int top) {
    setPen(p, Black);
    p.drawPolyline(
        QPolygon({QPoint(11, top), QPoint(35, top), QPoint(23, top + 18), QPoint(11, top)}));
    line(p, 11, top + 18, 35, top + 18);
}

} // namespace

void paintMotor(QPainter &p, const Motor &m) {
    // The turning point is not the middle of the target rectangle, which would be (35, 30), so
    // moving the picture means moving both. Name and markers stay still.
    drawPictureTurned(p, PicMotor, QRectF(10, 5, 50, 50), QPointF(33.24, 28.24), m.angle);
    drawMarker(p, 5, 45);
    drawMarker(p, 55, 45, Red);
    drawLabel(p, 14, 56, m.name);
}

// ky is the height of the knob's centre below the body's top and moves only the blue wiper; the
// track picture and the marker are fixed.
void paintPotentiometer(QPainter &p, const Potentiometer &r, int ky) {
    drawPicture(p, PicPotentiometer, QRectF(1, 15, 47, 156));
    drawMarker(p, 60, 78);
    drawLabel(p, 46, 126, r.name);
    drawLabel(p, 10, 2, QStringLiteral("+VCC"));
    setPen(p, Blue);
    // At 83 the wiper is level with the pin and one straight line is enough. At 64 it runs from
    // (34, 64) to (63, 64) and then down to (63, 83).
    if (ky == 83) {
        line(p, 34, ky, 63, 83);
    } else {
        p.drawPolyline(QPolygon({QPoint(34, ky), QPoint(63, ky), QPoint(63, 83)}));
    }
    // The arrowhead's tip is at x 34, pointing left at the track.
    fillPolygon(p, QPolygon({QPoint(34, ky), QPoint(44, ky + 7), QPoint(44, ky - 7)}), Blue);
}

void paintLedToVcc(QPainter &p, const CathodeLed &led) {
    setPen(p, Black);
    line(p, 10, 15, 36, 15);
    line(p, 23, 15, 23, 35);
    p.drawRect(17, 35, 12, 23);
    line(p, 23, 58, 23, 125);
    paintDiode(p, 79);
    paintEmission(p, 0);
    drawMarker(p, 19, 121);
    drawLabel(p, 27, 110, led.name);
    drawLabel(p, 10, 2, QStringLiteral("+VCC"));
    // Painted last, so the lens, from y 68 to 104, lies over the diode at 79 to 97.
    paintLens(p, 68, QPoint(13, 77), led.lit != 0);
}

void paintLedToGnd(QPainter &p, const AnodeLed &led) {
    setPen(p, Black);
    line(p, 23, 9, 23, 29);
    p.drawRect(17, 29, 12, 23);
    line(p, 23, 52, 23, 116);
    // Diode, arrows, lens and highlight all sit 6 higher than in the LED to VCC: 73 for 79, -6 for
    // 0, 62 for 68 and 71 for 77. They have to be shifted together.
    paintDiode(p, 73);
    setPen(p, Black);
    // The ground symbol's bars shrink from 36 to 22, 14 and 8 pixels, all centred on the wire at x
    // 23.
    line(p, 5, 116, 41, 116);
    line(p, 12, 121, 34, 121);
    line(p, 16, 126, 30, 126);
    line(p, 19, 131, 27, 131);
    paintEmission(p, -6);
    drawMarker(p, 19, 3);
    drawLabel(p, 27, 104, led.name);
    drawLabel(p, 13, 134, QStringLiteral("GND"));
    paintLens(p, 62, QPoint(13, 71), led.lit != 0);
}

void paintPushButton(QPainter &p, const PushButton &b) {
    drawPicture(p, PicPushButton, QRectF(5, 15, 44, 120));
    drawMarker(p, 45, 60);
    drawLabel(p, 44, 94, b.name);
    drawLabel(p, 10, 2, QStringLiteral("+VCC"));
    // One picture serves both kinds: the fixed contacts lie between the two
    // closed positions, so the moving contact touches them from either side.
    const int x = b.normallyClosed ? (b.closed ? 19 : 12) : (b.closed ? 29 : 36);
    // The moving contact travels 7 pixels in both kinds: from 36 to 29 when a normally open button
    // closes, and from 19 to 12 when a normally closed one opens.
    setPen(p, Blue, 4);
    line(p, x, 74, x, 102);
    line(p, x, 88, x + 10, 88);
}

void paintToggleSwitch(QPainter &p, const ToggleSwitch &s) {
    drawPicture(p, PicToggleSwitch, QRectF(11, 20, 83, 11));
    drawMarker(p, 5, 21);
    drawMarker(p, 90, 21);
    drawLabel(p, 25, 5, s.name);
    // Only the lever changes: it keeps its pivot at (38, 24) and its free end rises from y 20 to y
    // 5 when open.
    setPen(p, Blue, 2);
    if (s.closed)
        line(p, 38, 24, 66, 20);
    else
        line(p, 38, 24, 60, 5);
}

void paintMcu(QPainter &p, const Microcontroller &) {
    // Each row holds the left pin's name and number, then the right pin's number and name. Numbers
    // run down the left side and up the right, so the two in a row add up to 29.
    static const char *const rows[14][4] = {
        {"PC6", "1", "28", "PC5"},  {"PD0", "2", "27", "PC4"},  {"PD1", "3", "26", "PC3"},
        {"PD2", "4", "25", "PC2"},  {"PD3", "5", "24", "PC1"},  {"PD4", "6", "23", "PC0"},
        {"VCC", "7", "22", "GND"},  {"GND", "8", "21", "AREF"}, {"PB6", "9", "20", "AVCC"},
        {"PB7", "10", "19", "PB5"}, {"PD5", "11", "18", "PB4"}, {"PD6", "12", "17", "PB3"},
        {"PD7", "13", "16", "PB2"}, {"PB0", "14", "15", "PB1"},
    };
    drawPicture(p, PicMcu, QRectF(46, 5, 113, 250));
    // The chip's name runs down the package, glyphs turned a quarter clockwise.
    p.save();
    const QFont f = songFont(12, true);
    p.setFont(f);
    p.setPen(argb(Blue));
    // After the quarter turn, a line of text extends to the left of the origin. Shifting by the
    // font's height as well puts the glyphs to the right of x 91 whatever size the font really
    // has.
    p.translate(91 + QFontMetrics(f).height(), 95);
    p.rotate(90);
    p.drawText(QRect(0, 0, 400, 100), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("VAREDUD"));
    p.restore();
    for (int i = 0; i < 14; ++i) {
        // Negative widths pad on the right, so the columns start at characters 0, 10, 20 and 29.
        // They line up on screen only in a font of fixed width.
        const QString text = QStringLiteral("%1%2%3%4")
                                 .arg(QLatin1String(rows[i][0]), -10)
                                 .arg(QLatin1String(rows[i][1]), -10)
                                 .arg(QLatin1String(rows[i][2]), -9)
                                 .arg(QLatin1String(rows[i][3]));
        drawLabel(p, 1, 18 + 16 * i, text);
        drawMarker(p, 38, 20 + 16 * i);
        drawMarker(p, 156, 20 + 16 * i);
    }
}

void paintVcc(QPainter &p, const PowerRail &) {
    drawPicture(p, PicVcc, QRectF(6, 15, 24, 22));
    drawMarker(p, 13, 33);
    drawLabel(p, 3, 2, QStringLiteral("+VCC"));
}

void paintGnd(QPainter &p, const GroundRail &) {
    drawPicture(p, PicGnd, QRectF(6, 10, 38, 34));
    drawMarker(p, 20, 5);
    drawLabel(p, 13, 44, QStringLiteral("GND"));
}

void paintSpeaker(QPainter &p, const Speaker &s) {
    drawPicture(p, PicSpeaker, QRectF(10, 2, 88, 73));
    drawMarker(p, 74, 22);
    drawLabel(p, 4, 25, s.name);
    drawLabel(p, 29, 58, QStringLiteral("SOUND"));
}

void paintMicrophone(QPainter &p, const Microphone &m) {
    drawPicture(p, PicMicrophone, QRectF(10, 5, 95, 54));
    drawMarker(p, 24, 15);
    drawLabel(p, 43, 4, m.name);
    drawLabel(p, 60, 38, QStringLiteral("MIC"));
}

void paintServo(QPainter &p, const Servo &s) {
    filledOutlinedRect(p, 40, 34, 46, 100, White, Black);
    setPen(p, Black);
    p.drawEllipse(42, 37, 42, 42);
    drawMarker(p, 30, 120);
    // The horn turns about (63, 58), the centre of the circle drawn above, and is painted last so
    // that it covers the case.
    drawPictureTurned(p, PicServoHorn, QRectF(54, 4, 21, 67), QPointF(63, 58), s.angle);
}

void paintKeypad(QPainter &p, const Keypad &k) {
    static const int barX[4] = {43, 96, 148, 201};
    // Each legend starts 8 pixels to the right of its column's bar.
    static const int legendX[4] = {51, 104, 156, 209};
    drawPicture(p, PicKeypad, QRectF(-6, 11, 260, 162));
    // Eight pins in two groups of four: J0 to J3 from x 59 and J4 to J7 from x 154.
    for (int i = 0; i < 4; ++i) {
        drawMarker(p, 59 + 19 * i, 166);
        drawMarker(p, 154 + 19 * i, 166);
        drawLabel(p, 55 + 19 * i, 173, QStringLiteral("J%1").arg(i));
        drawLabel(p, 150 + 19 * i, 173, QStringLiteral("J%1").arg(i + 4));
    }
    setPen(p, Blue, 4);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Keys are numbered down the columns, and a pressed one is drawn 4 pixels lower. Key 5
            // is column 1, row 1: its bar lies at y 44 when pressed and at 40 otherwise.
            const int y = (k.keys[c * 4 + r] ? 18 : 14) + 26 * r;
            const int x = barX[c];
            line(p, x, y, x + 26, y);
            line(p, x + 13, y, x + 13, y - 6);
        }
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            drawLabel(p, legendX[c], 18 + 26 * r, QString::number(c * 4 + r, 16).toUpper(), 9, true,
                      Red);
}

} // namespace render
