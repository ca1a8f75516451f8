// The symbol parts: inputs, outputs and supplies drawn around their pictures.
#include "canvas/canvas.h"
#include "draw/part_drawing_routines.h"
#include "draw/style.h"

#include <string>

namespace draw {
namespace {

constexpr std::string_view PicMotor = "BMP_00emf";
constexpr std::string_view PicPotentiometer = "BMP_01emf";
constexpr std::string_view PicPushButton = "BMP_03emf";
constexpr std::string_view PicToggleSwitch = "BMP_04emf";
constexpr std::string_view PicMcu = "BMP_05emf";
constexpr std::string_view PicVcc = "BMP_06emf";
constexpr std::string_view PicGnd = "BMP_07emf";
constexpr std::string_view PicSpeaker = "BMP_08emf";
constexpr std::string_view PicServoHorn = "BMP_09emf";
constexpr std::string_view PicMicrophone = "BMP_10emf";
constexpr std::string_view PicKeypad = "BMP_11emf";

// Leaves the pen switched off, so a caller that goes on to draw lines must set one again.
void fillPolygon(DrawList &l, std::initializer_list<IPoint> poly, Colour colour) {
    l.setNoPen();
    l.setBrush(colour);
    l.drawPolygon(poly.begin(), int(poly.size()));
}

// A picture turned about a point; the turn applies to the picture alone.
void drawPictureTurned(DrawList &l, std::string_view picture, FRect target, DPoint centre,
                       double degrees) {
    // The transforms act on a point in reverse order: centre to origin, turn, then back, so centre
    // itself stays put. Without the restore, markers and labels drawn afterwards would turn as
    // well.
    l.save();
    l.translate(centre.x, centre.y);
    l.rotate(degrees);
    l.translate(-centre.x, -centre.y);
    l.drawPicture(picture, target);
    l.restore();
}

// The LED lens and its crescent highlight; the highlight is given as offsets
// from its first point.
void drawLens(DrawList &l, int lensTop, IPoint highlightStart, bool lit) {
    // The lens spans x = 4 to 40. Both callers start the highlight nine units right of and below
    // its corner: (13, 77) for a top of 68 and (13, 71) for 62.
    l.setNoPen();
    l.setBrush(lit ? LedOn : LedOff);
    l.drawEllipse(4, lensTop, 36, 36);
    static const IPoint offsets[10] = {{0, 0}, {1, -1}, {5, -3},  {10, -4}, {9, 0},
                                       {3, 3}, {0, 9},  {-4, 10}, {-3, 5},  {-1, 1}};
    IPoint hl[10];
    for (int k = 0; k < 10; ++k)
        hl[k] = {highlightStart.x + offsets[k].x, highlightStart.y + offsets[k].y};
    l.setNoPen();
    l.setBrush(lit ? White : LedHighlightOff);
    l.drawPolygon(hl, 10);
}

// Two emission arrows pointing away from the diode, `dy` below the LED-to-VCC
// layout.
void drawEmission(DrawList &l, int dy) {
    fillPolygon(l, {{43, 97 + dy}, {47, 92 + dy}, {50, 101 + dy}}, Black);
    fillPolygon(l, {{40, 105 + dy}, {44, 100 + dy}, {47, 109 + dy}}, Black);
    // fillPolygon switched the pen off for the arrowheads, so the shafts need it back.
    setPen(l, Black);
    l.drawLine(40, 100 + dy, 49, 88 + dy);
    l.drawLine(37, 108 + dy, 46, 96 + dy);
}

void drawDiode(DrawList &l, int top) {
    setPen(l, Black);
    // A polyline does not close itself, hence the repeated first point. The tip meets the bar at
    // top + 18.
    const IPoint tri[4] = {{11, top}, {35, top}, {23, top + 18}, {11, top}};
    l.drawPolyline(tri, 4);
    l.drawLine(11, top + 18, 35, top + 18);
}

} // namespace

void drawMotor(DrawList &l, const Motor &m) {
    // The turning point is not the middle of the target rectangle, which is (35, 30); changing the
    // rectangle means moving this point too.
    drawPictureTurned(l, PicMotor, FRect{10, 5, 50, 50}, DPoint{33.24, 28.24}, m.angle);
    drawMarker(l, 5, 45);
    drawMarker(l, 55, 45, Red);
    drawLabel(l, 14, 56, m.name);
}

// Without a knob or a body the answer is 83, the height of the wiper's terminal, so the wiper is
// drawn straight.
int knobCentreY(const Potentiometer &r) {
    // Both are canvas objects, so the scroll offset cancels out.
    if (!r.knob || !r.body) return 83;
    // With the knob's top at 120, its height 20 and the body's top at 47, this gives 120 + 10 - 47
    // = 83. An odd height rounds down.
    return r.knob->top() + r.knob->height() / 2 - r.body->top();
}

void drawPotentiometer(DrawList &l, const Potentiometer &r) {
    const int ky = knobCentreY(r);
    l.drawPicture(PicPotentiometer, FRect{1, 15, 47, 156});
    drawMarker(l, 60, 78);
    drawLabel(l, 46, 126, r.name);
    drawLabel(l, 10, 2, "+VCC");
    setPen(l, Blue);
    // Level with the terminal, one line is enough. At any other height the wiper runs across to x
    // = 63 and then up or down to the fixed end at y = 83; at ky = 60 that is (34, 60), (63, 60),
    // (63, 83).
    if (ky == 83) {
        l.drawLine(34, ky, 63, 83);
    } else {
        const IPoint wiper[3] = {{34, ky}, {63, ky}, {63, 83}};
        l.drawPolyline(wiper, 3);
    }
    fillPolygon(l, {{34, ky}, {44, ky + 7}, {44, ky - 7}}, Blue);
}

void drawLedToVcc(DrawList &l, const CathodeLed &led) {
    setPen(l, Black);
    l.drawLine(10, 15, 36, 15);
    l.drawLine(23, 15, 23, 35);
    l.drawRect(17, 35, 12, 23);
    l.drawLine(23, 58, 23, 125);
    drawDiode(l, 79);
    drawEmission(l, 0);
    drawMarker(l, 19, 121);
    drawLabel(l, 27, 110, led.name);
    drawLabel(l, 10, 2, "+VCC");
    // Drawn last, so the lens lies over the diode: it spans y = 68 to 104, and the diode 79 to 97.
    drawLens(l, 68, IPoint{13, 77}, led.lit != 0);
}

// From the resistor down to the lens, everything sits six units higher than in drawLedToVcc: diode
// at 73 instead of 79, lens at 62 instead of 68, and so -6 for the emission arrows.
void drawLedToGnd(DrawList &l, const AnodeLed &led) {
    setPen(l, Black);
    l.drawLine(23, 9, 23, 29);
    l.drawRect(17, 29, 12, 23);
    l.drawLine(23, 52, 23, 116);
    drawDiode(l, 73);
    setPen(l, Black);
    // The ground symbol: four lines shrinking from 36 to 8 units, all centred on the lead at x =
    // 23.
    l.drawLine(5, 116, 41, 116);
    l.drawLine(12, 121, 34, 121);
    l.drawLine(16, 126, 30, 126);
    l.drawLine(19, 131, 27, 131);
    drawEmission(l, -6);
    drawMarker(l, 19, 3);
    drawLabel(l, 27, 104, led.name);
    drawLabel(l, 13, 134, "GND");
    drawLens(l, 62, IPoint{13, 71}, led.lit != 0);
}

// The moving contact travels seven units. A normally open button goes from 36 to 29 when it
// closes, a normally closed one from 12 to 19, approaching from the other side.
void drawPushButton(DrawList &l, const PushButton &b) {
    l.drawPicture(PicPushButton, FRect{5, 15, 44, 120});
    drawMarker(l, 45, 60);
    drawLabel(l, 44, 94, b.name);
    drawLabel(l, 10, 2, "+VCC");
    // One picture serves both kinds: the fixed contacts lie between the two
    // closed positions, so the moving contact touches them from either side.
    const int x = b.normallyClosed ? (b.closed ? 19 : 12) : (b.closed ? 29 : 36);
    setPen(l, Blue, 4);
    l.drawLine(x, 74, x, 102);
    // The stem leaves the contact at its middle, halfway between 74 and 102, and moves with it.
    l.drawLine(x, 88, x + 10, 88);
}

void drawToggleSwitch(DrawList &l, const ToggleSwitch &s) {
    l.drawPicture(PicToggleSwitch, FRect{11, 20, 83, 11});
    drawMarker(l, 5, 21);
    drawMarker(l, 90, 21);
    drawLabel(l, 25, 5, s.name);
    // Both positions share the pivot at (38, 24); the far end alone moves, from (60, 5) when open
    // to (66, 20) when closed.
    setPen(l, Blue, 2);
    if (s.closed)
        l.drawLine(38, 24, 66, 20);
    else
        l.drawLine(38, 24, 60, 5);
}

namespace {

// Text left-aligned in a field of `width` characters, as the pin table lines
// up its columns.
void padded(std::string &out, const char *text, int width) {
    // Text of width or more characters is appended whole without padding, which would push the
    // later columns right. "PC6" in a field of 10 gets seven spaces.
    const std::string_view t(text);
    out += t;
    for (int k = int(t.size()); k < width; ++k) out += ' ';
}

} // namespace

// The part is unnamed because nothing of its state shows; metrics serves the chip name alone.
void drawMcu(DrawList &l, const Microcontroller &, const TextMetrics &metrics) {
    // Each row reads left signal, left pin, right pin, right signal. Pins count down the left side
    // and back up the right, so the two numbers in a row add up to 29.
    static const char *const rows[14][4] = {
        {"PC6", "1", "28", "PC5"},  {"PD0", "2", "27", "PC4"},  {"PD1", "3", "26", "PC3"},
        {"PD2", "4", "25", "PC2"},  {"PD3", "5", "24", "PC1"},  {"PD4", "6", "23", "PC0"},
        {"VCC", "7", "22", "GND"},  {"GND", "8", "21", "AREF"}, {"PB6", "9", "20", "AVCC"},
        {"PB7", "10", "19", "PB5"}, {"PD5", "11", "18", "PB4"}, {"PD6", "12", "17", "PB3"},
        {"PD7", "13", "16", "PB2"}, {"PB0", "14", "15", "PB1"},
    };
    l.drawPicture(PicMcu, FRect{46, 5, 113, 250});
    // The chip's name runs down the package, glyphs turned a quarter clockwise.
    l.save();
    // The same font is set for drawing and measured below, so the offset fits the glyphs.
    const Font f = songFont(12, true);
    l.setFont(f);
    l.setPen(Blue);
    // After a quarter turn clockwise, the text's height extends to the left of the origin. Adding
    // the font height keeps the left edge at x = 91: a height of 15 puts the origin at 106 and the
    // glyphs between 91 and 106.
    l.translate(91 + metrics.height(f), 95);
    l.rotate(90);
    l.drawText(IRect{0, 0, 400, 100}, AlignLeft | AlignTop, "VAREDUD");
    // Must come before the pin table, which is laid out in unturned body coordinates.
    l.restore();
    for (int i = 0; i < 14; ++i) {
        std::string text;
        // The fields start at characters 0, 10, 20 and 29; the last needs no padding.
        padded(text, rows[i][0], 10);
        padded(text, rows[i][1], 10);
        padded(text, rows[i][2], 9);
        text += rows[i][3];
        drawLabel(l, 1, 18 + 16 * i, text);
        drawMarker(l, 38, 20 + 16 * i);
        drawMarker(l, 156, 20 + 16 * i);
    }
}

void drawVcc(DrawList &l, const PowerRail &) {
    l.drawPicture(PicVcc, FRect{6, 15, 24, 22});
    drawMarker(l, 13, 33);
    drawLabel(l, 3, 2, "+VCC");
}

void drawGnd(DrawList &l, const GroundRail &) {
    l.drawPicture(PicGnd, FRect{6, 10, 38, 34});
    drawMarker(l, 20, 5);
    drawLabel(l, 13, 44, "GND");
}

void drawSpeaker(DrawList &l, const Speaker &s) {
    l.drawPicture(PicSpeaker, FRect{10, 2, 88, 73});
    drawMarker(l, 74, 22);
    drawLabel(l, 4, 25, s.name);
    drawLabel(l, 29, 58, "SOUND");
}

void drawMicrophone(DrawList &l, const Microphone &m) {
    l.drawPicture(PicMicrophone, FRect{10, 5, 95, 54});
    drawMarker(l, 24, 15);
    drawLabel(l, 43, 4, m.name);
    drawLabel(l, 60, 38, "MIC");
}

void drawServo(DrawList &l, const Servo &s) {
    filledOutlinedRect(l, 40, 34, 46, 100, White, Black);
    setPen(l, Black);
    // This disc is centred on (63, 58), the same point the horn turns about, so the two must move
    // together.
    l.drawEllipse(42, 37, 42, 42);
    drawMarker(l, 30, 120);
    drawPictureTurned(l, PicServoHorn, FRect{54, 4, 21, 67}, DPoint{63, 58}, s.angle);
}

void drawKeypad(DrawList &l, const Keypad &k) {
    static const int barX[4] = {43, 96, 148, 201};
    static const int legendX[4] = {51, 104, 156, 209};
    l.drawPicture(PicKeypad, FRect{-6, 11, 260, 162});
    // Two groups of four connections: J0 to J3 from x = 59 and J4 to J7 from x = 154.
    for (int i = 0; i < 4; ++i) {
        drawMarker(l, 59 + 19 * i, 166);
        drawMarker(l, 154 + 19 * i, 166);
        drawLabel(l, 55 + 19 * i, 173, "J" + std::to_string(i));
        drawLabel(l, 150 + 19 * i, 173, "J" + std::to_string(i + 4));
    }
    setPen(l, Blue, 4);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Keys are stored column by column, and a pressed one is drawn four units lower. Key 6
            // is column 1, row 2: its bar lies at x = 96, y = 66, or 70 when pressed.
            const int y = (k.keys[c * 4 + r] ? 18 : 14) + 26 * r;
            const int x = barX[c];
            l.drawLine(x, y, x + 26, y);
            l.drawLine(x + 13, y, x + 13, y - 6);
        }
    }
    // A separate pass after all the bars, so that the legends lie on top. The legend is the key's
    // index as a hexadecimal digit and runs down the columns: 0 to 3 in the first, C to F in the
    // last.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            drawLabel(l, legendX[c], 18 + 26 * r, std::string(1, "0123456789ABCDEF"[c * 4 + r]), 9,
                      true, Red);
}

} // namespace draw
