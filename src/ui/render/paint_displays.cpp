// Displays and instruments: seven-segment digits, the LCD's dot matrix, the LED
// bar, and the fixed faces of the scope, audio analyser, DAC and voltmeter.
#include "render/lcd_dots.h"
#include "render/paint_routines.h"
#include "render/render_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>

namespace render {
namespace {

using Hexagon = std::array<QPoint, 6>;

// Segments a to g, points relative to the digit's offset.
// clang-format off
constexpr std::array<Hexagon, 7> LargeSegments = {{
    {{{8, 3}, {11, 0}, {47, 0}, {50, 3}, {47, 6}, {11, 6}}},
    {{{48, 7}, {46, 39}, {49, 42}, {52, 39}, {54, 7}, {51, 4}}},
    {{{46, 47}, {44, 79}, {47, 82}, {50, 79}, {52, 47}, {49, 44}}},
    {{{4, 83}, {7, 80}, {43, 80}, {46, 83}, {43, 86}, {7, 86}}},
    {{{2, 47}, {0, 79}, {3, 82}, {6, 79}, {8, 47}, {5, 44}}},
    {{{4, 7}, {2, 39}, {5, 42}, {8, 39}, {10, 7}, {7, 4}}},
    {{{6, 43}, {9, 40}, {45, 40}, {48, 43}, {45, 46}, {9, 46}}},
}};
// Keeps the order of LargeSegments, so a segment index means the same bar in both tables.
constexpr std::array<Hexagon, 7> SmallSegments = {{
    {{{6, 3}, {9, 0}, {35, 0}, {38, 3}, {35, 6}, {9, 6}}},
    {{{36, 7}, {35, 30}, {38, 33}, {41, 30}, {42, 7}, {39, 4}}},
    {{{35, 38}, {34, 62}, {37, 65}, {40, 62}, {41, 38}, {38, 35}}},
    {{{4, 66}, {7, 63}, {33, 63}, {36, 66}, {33, 69}, {7, 69}}},
    {{{1, 38}, {0, 62}, {3, 65}, {6, 62}, {7, 38}, {4, 35}}},
    {{{2, 7}, {1, 30}, {4, 33}, {7, 30}, {8, 7}, {5, 4}}},
    {{{5, 34}, {8, 31}, {34, 31}, {37, 34}, {34, 37}, {8, 37}}},
}};
// clang-format on

struct SegLayout {
    int caseW, caseH, panelW, panelH;
    // Distance from one digit to the next; the decimal points move by the same step.
    int pitch;
    const std::array<Hexagon, 7> *segments;
    // Place and size of the first digit's decimal point.
    int dpX, dpY, dpSize;
    int markerY;
    const char *label;
    int labelY;
};

// Seven segment pins, the decimal point at 109, then one pin per digit. The two-digit display uses
// the first ten entries and the six-digit one all fourteen.
constexpr int SegMarkerX[14] = {11, 23, 35, 47, 59, 71, 83, 109, 137, 149, 161, 173, 185, 197};

constexpr SegLayout TwoDigits = {
    171, 141, 149, 109, 76, &LargeSegments, 70, 96, 11, 131, "A B C D E F G   DP   1 2", 120};
constexpr SegLayout SixDigits = {
    388, 124, 366, 92, 61, &SmallSegments, 59, 81, 9, 114, "A B C D E F G   DP   1 2 3 4 5 6", 103};

// Reads eight bytes per digit, so segments must hold digits * 8 of them; a nonzero byte means lit.
// Unlit segments are drawn too, in dark red, which keeps the shape of the digit visible.
void paintSegDisplay(QPainter &p, const SegLayout &l, const quint8 *segments, int digits) {
    filledOutlinedRect(p, -1, -1, l.caseW, l.caseH, LightGrey, Black);
    fillRect(p, 10, 10, l.panelW, l.panelH, Black);
    for (int d = 0; d < digits; ++d) {
        // With a pitch of 76, the second large digit starts at x 93; with 61, the sixth small one
        // starts at 322.
        const QPoint offset(17 + l.pitch * d, 20);
        for (int s = 0; s < 7; ++s) {
            const QColor c = argb(segments[d * 8 + s] ? Red : DarkRed);
            // Pen and brush share the colour, so the outline belongs to the segment and shows no
            // edge.
            p.setPen(c);
            p.setBrush(c);
            QPolygon hex;
            for (const QPoint &pt : (*l.segments)[s]) hex << pt + offset;
            p.drawPolygon(hex);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(argb(segments[d * 8 + 7] ? Red : DarkRed));
        p.drawEllipse(l.dpX + l.pitch * d, l.dpY, l.dpSize, l.dpSize);
    }
    // Gives 10 markers for two digits and 14 for six, the full length of SegMarkerX; another digit
    // count needs its own case here.
    for (int i = 0; i < 7 + 1 + 2 + (digits == 6 ? 4 : 0); ++i)
        drawMarker(p, SegMarkerX[i], l.markerY);
    drawLabel(p, 10, l.labelY, QString::fromLatin1(l.label));
}

void instrumentCase(QPainter &p, int w, int h) {
    filledOutlinedRect(p, -1, -1, w, h, LightGrey, Black);
}

// A cardinal spline through the points, as Bezier segments; the end points
// act as their own outer neighbours.
QPainterPath cardinalCurve(const std::vector<QPointF> &pts, qreal tension) {
    QPainterPath path;
    // No points give an empty path; a single point gives a path with a start and no curve.
    if (pts.empty()) return path;
    path.moveTo(pts[0]);
    const int n = int(pts.size());
    // Each control point lies k times the chord between the neighbours away from its end point. At
    // tension 0.9, k is 0.3: the segment from (10, 28) to (22, 35), followed by (33, 28), gets the
    // control points (13.6, 30.1) and (15.1, 35).
    const qreal k = tension / 3.0;
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF p0 = pts[i > 0 ? i - 1 : 0];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        // Clamped to the last point, as p0 is to the first, so the end segments never index
        // outside the list.
        const QPointF p3 = pts[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(p1 + k * (p2 - p0), p2 - k * (p3 - p1), p2);
    }
    return path;
}

} // namespace

void paintSegDispTwo(QPainter &p, const TwoDigitDisplay &d) {
    paintSegDisplay(p, TwoDigits, d.segments.data(), 2);
}

void paintSegDispSix(QPainter &p, const SixDigitDisplay &d) {
    paintSegDisplay(p, SixDigits, d.segments.data(), 6);
}

void paintLcd(QPainter &p, const LcdModule &lcd) {
    paintLcdDots(p, lcdDotImage(lcd));
}

// Reads up to LcdCells * LcdCellBytes = 1280 bytes. Case, pins and labels are fixed; only the dots
// depend on the input.
void paintLcdDots(QPainter &p, const quint8 *dots) {
    filledOutlinedRect(p, -1, -1, 290, 118, LightGrey, Black);
    fillRect(p, 10, 10, 268, 86, DisplayGreen);
    drawMarker(p, 11, 108);
    drawMarker(p, 32, 108);
    drawMarker(p, 53, 108);
    // Seven data pins end at x 191; the eighth follows at 209, one more step of 18.
    for (int i = 0; i < 7; ++i) drawMarker(p, 83 + 18 * i, 108);
    drawMarker(p, 209, 108);
    drawLabel(p, 10, 97, QStringLiteral("RS R/W E    D0 D1 D2 D3 D4 D5 D6 D7"));
    const QColor on = argb(Black), off = argb(LcdPixelGreen);
    for (int cell = 0; cell < LcdCells; ++cell) {
        // Sixteen cells make a line: cell 17 is the second of the lower line, at x 33 and y 56.
        const int x = 17 + 16 * (cell % 16);
        const int y = cell < 16 ? 20 : 56;
        for (int i = 0; i < LcdCellBytes; ++i) {
            const quint8 b = dots[cell * LcdCellBytes + i];
            // A byte other than 0 or 1 ends the cell: a line switched off shows
            // as bare panel.
            if (b > 1) break;
            // Each dot fills 2 by 3 pixels of a 3 by 4 grid, which leaves a one-pixel gap. Index 7
            // is column 2 of row 1, drawn 6 to the right and 4 down.
            p.fillRect(x + 3 * (i % 5), y + 4 * (i / 5), 2, 3, b ? on : off);
        }
    }
}

// The traces are a fixed picture; no measurement is read from the part, hence the unnamed
// parameter.
void paintOscilloscope(QPainter &p, const Oscilloscope &) {
    instrumentCase(p, 116, 99);
    fillRect(p, 10, 10, 94, 67, Black);
    for (int i = 0; i < 8; ++i) drawMarker(p, 11 + 12 * i, 89);
    drawLabel(p, 10, 78, QStringLiteral("A B C D E F G H"));
    setPen(p, Green);
    p.drawPolyline(QPolygon(
        {{10, 63}, {33, 63}, {33, 53}, {56, 53}, {56, 63}, {79, 63}, {79, 53}, {103, 53}}));
    // Points and curve are built on the first call and reused by later ones, which works because
    // they depend on nothing passed in.
    static const std::vector<QPointF> wave = {{10, 28}, {22, 35}, {33, 28}, {45, 21}, {56, 28},
                                              {68, 35}, {79, 28}, {91, 21}, {103, 28}};
    static const QPainterPath curve = cardinalCurve(wave, 0.9);
    p.drawPath(curve);
}

// Another fixed face: the trace is the same whatever the analyser holds.
void paintAudioAnalyser(QPainter &p, const AudioAnalyser &) {
    instrumentCase(p, 79, 78);
    fillRect(p, 10, 10, 57, 46, Black);
    drawMarker(p, 34, 68);
    drawLabel(p, 33, 57, QStringLiteral("A"));
    setPen(p, Green);
    p.drawPolyline(QPolygon({{10, 33},
                             {22, 33},
                             {31, 14},
                             {36, 51},
                             {44, 24},
                             {49, 42},
                             {53, 30},
                             {56, 33},
                             {66, 33}}));
}

void paintDac(QPainter &p, const Dac8Bit &) {
    setPen(p, Black);
    p.drawRect(-1, -1, 72, 139);
    // Rows are 16 apart with D0 at the top, so the D7 marker sits at y 121.
    for (int i = 0; i < 8; ++i) {
        drawMarker(p, 1, 9 + 16 * i);
        drawLabel(p, 8, 7 + 16 * i, QStringLiteral("D%1").arg(i));
    }
    drawMarker(p, 62, 65);
    drawLabel(p, 41, 63, QStringLiteral("OUT"));
    drawLabel(p, 20, 80, QStringLiteral("DAC"), 12, true, Blue);
}

void paintBitDisp(QPainter &p, const LedBar &b) {
    instrumentCase(p, 197, 89);
    fillRect(p, 10, 10, 175, 57, Black);
    for (int i = 0; i < 8; ++i) drawMarker(p, 51 + 12 * i, 79);
    drawLabel(p, 50, 68, QStringLiteral("A B C D E F G H"));
    // leds[0] is the leftmost bar. The last one starts at 17 + 147 = 164 and ends at 178, inside
    // the panel that reaches 185. A lamp that is off is drawn dark red, not left out.
    for (int i = 0; i < 8; ++i) fillRect(p, 17 + 21 * i, 20, 14, 37, b.leds[i] ? Red : DarkRed);
}

void paintVoltmeter(QPainter &p, const Voltmeter &v) {
    p.setPen(argb(Black));
    p.setBrush(argb(LightGrey));
    p.drawEllipse(4, 4, 98, 98);
    p.fillRect(13, 36, 80, 26, argb(Black));
    setPen(p, DisplayGreen);
    p.drawRect(13, 36, 80, 26);
    drawMarker(p, 49, 80);
    // The reading is drawn as the text it already is; no rounding or formatting happens here, so
    // its length must suit the 80-pixel window.
    drawLabel(p, 16, 40, v.reading, 13, true, DisplayGreen);
    drawLabel(p, 37, 65, QStringLiteral("Volts"));
}

} // namespace render
