// Displays and instruments: seven-segment digits, the LCD's dot matrix, the LED
// bar, and the fixed faces of the scope, audio analyser, DAC and voltmeter.
#include "draw/part_drawing.h"
#include "draw/part_drawing_routines.h"
#include "draw/style.h"

#include <array>
#include <string>
#include <vector>

namespace draw {
namespace {

using Hexagon = std::array<IPoint, 6>;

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
// Same segment order and point order as LargeSegments, since drawSegDisplay indexes either table
// alike. These digits span 42 by 69 units against 54 by 86 for the large ones.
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
    // The case is drawn from (-1, -1) and the black panel from (10, 10), so these are sizes, not
    // corners.
    int caseW, caseH, panelW, panelH;
    int pitch;
    const std::array<Hexagon, 7> *segments;
    // The first digit's decimal point in body coordinates, not relative to the digit's offset;
    // later points move right by pitch.
    int dpX, dpY, dpSize;
    int markerY;
    const char *label;
    int labelY;
};

// Seven segment inputs, the decimal point, then one per digit. The two-digit case uses the first
// ten entries and the six-digit case all fourteen.
constexpr int SegMarkerX[14] = {11, 23, 35, 47, 59, 71, 83, 109, 137, 149, 161, 173, 185, 197};

// The second digit starts at 17 + 76 = 93, and its decimal point spans 146 to 157, inside the
// panel's right edge at 159.
constexpr SegLayout TwoDigits = {
    171, 141, 149, 109, 76, &LargeSegments, 70, 96, 11, 131, "A B C D E F G   DP   1 2", 120};
// The sixth digit starts at 17 + 5 * 61 = 322, and its decimal point ends at 373, just inside the
// panel's edge at 376.
constexpr SegLayout SixDigits = {
    388, 124, 366, 92, 61, &SmallSegments, 59, 81, 9, 114, "A B C D E F G   DP   1 2 3 4 5 6", 103};

// Expects digits * 8 bytes in segments; any nonzero byte counts as lit. Unlit segments are painted
// dark red instead of being skipped, so the whole digit shape stays visible.
void drawSegDisplay(DrawList &l, const SegLayout &g, const std::uint8_t *segments, int digits) {
    filledOutlinedRect(l, -1, -1, g.caseW, g.caseH, LightGrey, Black);
    l.fillRect(10, 10, g.panelW, g.panelH, Black);
    for (int d = 0; d < digits; ++d) {
        const IPoint offset{17 + g.pitch * d, 20};
        for (int s = 0; s < 7; ++s) {
            const Colour c = segments[d * 8 + s] ? Red : DarkRed;
            // Pen and brush share the colour so that the outline belongs to the segment.
            l.setPen(c);
            l.setBrush(c);
            IPoint hex[6];
            for (int k = 0; k < 6; ++k)
                hex[k] = {(*g.segments)[s][k].x + offset.x, (*g.segments)[s][k].y + offset.y};
            l.drawPolygon(hex, 6);
        }
        // The pen still holds the last segment's colour, which need not match the decimal point,
        // so it is switched off.
        l.setNoPen();
        l.setBrush(segments[d * 8 + 7] ? Red : DarkRed);
        l.drawEllipse(g.dpX + g.pitch * d, g.dpY, g.dpSize, g.dpSize);
    }
    for (int i = 0; i < 7 + 1 + 2 + (digits == 6 ? 4 : 0); ++i)
        drawMarker(l, SegMarkerX[i], g.markerY);
    drawLabel(l, 10, g.labelY, g.label);
}

void instrumentCase(DrawList &l, int w, int h) {
    filledOutlinedRect(l, -1, -1, w, h, LightGrey, Black);
}

// A cardinal spline through the points, as Bezier segments; the end points
// act as their own outer neighbours.
Path cardinalCurve(const std::vector<DPoint> &pts, double tension) {
    // No points give an empty path, and a single point gives a move without any curve.
    Path path;
    if (pts.empty()) return path;
    path.moveTo(pts[0]);
    const int n = int(pts.size());
    // The tangent at a point is tension times the chord between its neighbours, and a Bezier
    // control point lies a third of the tangent away.
    const double k = tension / 3.0;
    for (int i = 0; i + 1 < n; ++i) {
        // The indices are clamped at both ends. For the scope's first segment p0 = p1 = (10, 28),
        // p2 = (22, 35) and p3 = (33, 28); with k = 0.3 the controls are (13.6, 30.1) and (15.1,
        // 35).
        const DPoint p0 = pts[i > 0 ? i - 1 : 0];
        const DPoint p1 = pts[i];
        const DPoint p2 = pts[i + 1];
        const DPoint p3 = pts[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(DPoint{p1.x + k * (p2.x - p0.x), p1.y + k * (p2.y - p0.y)},
                     DPoint{p2.x - k * (p3.x - p1.x), p2.y - k * (p3.y - p1.y)}, p2);
    }
    return path;
}

} // namespace

void drawSegDispTwo(DrawList &l, const TwoDigitDisplay &d) {
    drawSegDisplay(l, TwoDigits, d.segments.data(), 2);
}

void drawSegDispSix(DrawList &l, const SixDigitDisplay &d) {
    drawSegDisplay(l, SixDigits, d.segments.data(), 6);
}

// Points into the controller's own storage, so the result must not outlive the LCD and later
// changes show through it.
const std::uint8_t *lcdDotImage(const LcdModule &lcd) {
    return lcd.controller.dots.data();
}

// dots must hold LcdDotBytes = 32 * 40 = 1280 bytes; no length is passed to check against.
void drawLcdDots(DrawList &l, const std::uint8_t *dots) {
    filledOutlinedRect(l, -1, -1, 290, 118, LightGrey, Black);
    l.fillRect(10, 10, 268, 86, DisplayGreen);
    drawMarker(l, 11, 108);
    drawMarker(l, 32, 108);
    drawMarker(l, 53, 108);
    for (int i = 0; i < 7; ++i) drawMarker(l, 83 + 18 * i, 108);
    drawMarker(l, 209, 108);
    drawLabel(l, 10, 97, "RS R/W E    D0 D1 D2 D3 D4 D5 D6 D7");
    for (int cell = 0; cell < LcdCells; ++cell) {
        // Sixteen cells make a line: cell 17 is the second cell of the lower line, at x = 33, y =
        // 56.
        const int x = 17 + 16 * (cell % 16);
        const int y = cell < 16 ? 20 : 56;
        for (int i = 0; i < LcdCellBytes; ++i) {
            const std::uint8_t b = dots[cell * LcdCellBytes + i];
            // A byte other than 0 or 1 ends the cell: a line switched off shows
            // as bare panel.
            if (b > 1) break;
            // Dots are 2 by 3 on a 3 by 4 grid, leaving a one-unit gap of panel. Byte 7 is column
            // 2 of row 1, so it lands at (x + 6, y + 4). Dots that are off still get their own
            // green, which sets a line of blanks apart from one not shown.
            l.fillRect(x + 3 * (i % 5), y + 4 * (i / 5), 2, 3, b ? Black : LcdPixelGreen);
        }
    }
}

void drawOscilloscope(DrawList &l, const Oscilloscope &) {
    instrumentCase(l, 116, 99);
    l.fillRect(10, 10, 94, 67, Black);
    for (int i = 0; i < 8; ++i) drawMarker(l, 11 + 12 * i, 89);
    drawLabel(l, 10, 78, "A B C D E F G H");
    setPen(l, Green);
    static const IPoint square[8] = {{10, 63}, {33, 63}, {33, 53}, {56, 53},
                                     {56, 63}, {79, 63}, {79, 53}, {103, 53}};
    l.drawPolyline(square, 8);
    // Built on the first call and reused, which works because the trace does not depend on the
    // part.
    static const Path curve = cardinalCurve(
        {{10, 28}, {22, 35}, {33, 28}, {45, 21}, {56, 28}, {68, 35}, {79, 28}, {91, 21}, {103, 28}},
        0.9);
    l.drawPath(curve);
}

void drawAudioAnalyser(DrawList &l, const AudioAnalyser &) {
    instrumentCase(l, 79, 78);
    l.fillRect(10, 10, 57, 46, Black);
    drawMarker(l, 34, 68);
    drawLabel(l, 33, 57, "A");
    setPen(l, Green);
    static const IPoint spectrum[9] = {{10, 33}, {22, 33}, {31, 14}, {36, 51}, {44, 24},
                                       {49, 42}, {53, 30}, {56, 33}, {66, 33}};
    l.drawPolyline(spectrum, 9);
}

void drawDac(DrawList &l, const Dac8Bit &) {
    setPen(l, Black);
    l.drawRect(-1, -1, 72, 139);
    for (int i = 0; i < 8; ++i) {
        // D0 is at the top; D7 has its marker at y = 9 + 16 * 7 = 121, within the outline.
        drawMarker(l, 1, 9 + 16 * i);
        drawLabel(l, 8, 7 + 16 * i, "D" + std::to_string(i));
    }
    drawMarker(l, 62, 65);
    drawLabel(l, 41, 63, "OUT");
    drawLabel(l, 20, 80, "DAC", 12, true, Blue);
}

void drawBitDisp(DrawList &l, const LedBar &b) {
    instrumentCase(l, 197, 89);
    l.fillRect(10, 10, 175, 57, Black);
    for (int i = 0; i < 8; ++i) drawMarker(l, 51 + 12 * i, 79);
    drawLabel(l, 50, 68, "A B C D E F G H");
    // leds[0] is the leftmost bar, and the last runs from x = 164 to 178, inside the panel. Unlit
    // bars stay visible in dark red.
    for (int i = 0; i < 8; ++i) l.fillRect(17 + 21 * i, 20, 14, 37, b.leds[i] ? Red : DarkRed);
}

void drawVoltmeter(DrawList &l, const Voltmeter &v) {
    l.setPen(Black);
    l.setBrush(LightGrey);
    l.drawEllipse(4, 4, 98, 98);
    l.fillRect(13, 36, 80, 26, Black);
    setPen(l, DisplayGreen);
    // Follows the fill of the same rectangle, which would otherwise paint over the frame.
    l.drawRect(13, 36, 80, 26);
    drawMarker(l, 49, 80);
    drawLabel(l, 16, 40, v.reading, 13, true, DisplayGreen);
    drawLabel(l, 37, 65, "Volts");
}

} // namespace draw
