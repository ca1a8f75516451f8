// Gates and flip-flops: fixed rectangular symbols that never show their state.
#include "render/paint_routines.h"
#include "render/render_style.h"

#include <QPainter>
#include <QPolygon>

namespace render {
namespace {

// Both end points of a line, so that the leads of a symbol fit in one list for lines().
struct Seg {
    int x1, y1, x2, y2;
};

struct GateLayout {
    PartClass cls;
    // The box ends at boxX + 34. For inverted gates that is 67, where the circle begins; the
    // others end at 71, just before their output lead at 72. Changing boxX therefore means moving
    // the circle or the lead as well.
    int boxX;         // box (boxX, 15) 34 by 54
    bool twoInputs;   // leads at y 27 and 57, else one at 42
    bool inverted;    // circle (67, 38) 8 by 8, output from 76
    const char *mark; // function mark at (markX, 20)
    int markX;
    bool orMark; // plus "l" at (56, 19) after the "≥"
};

// clang-format off
constexpr GateLayout Gates[] = {
    {PartClass::NotGate,  33, false, true,  "l",  45, false},
    {PartClass::AndGate,  37, true,  false, "＆", 45, false},
    {PartClass::OrGate,   37, true,  false, "≥",  42, true},
    {PartClass::NandGate, 33, true,  true,  "＆", 45, false},
    {PartClass::NorGate,  33, true,  true,  "≥",  42, true},
};
// clang-format on

void circle8(QPainter &p, int x, int y) {
    // x and y are the top-left corner of the circle's bounding square, not its centre.
    setPen(p, Black);
    p.drawEllipse(x, y, 8, 8);
}

void lines(QPainter &p, std::initializer_list<Seg> segs) {
    setPen(p, Black);
    for (const Seg &s : segs) p.drawLine(s.x1, s.y1, s.x2, s.y2);
}

// Outside labels of the direct set and reset inputs: a subscript D and an
// overbar mark them active low.
void directInputLabel(QPainter &p, const char *name, int y) {
    // y is the top of the letter and also the height of the overbar, which runs from x 3 to 13 and
    // so spans both the letter and its smaller, lower D.
    drawLabel(p, 1, y, QString::fromLatin1(name));
    drawLabel(p, 7, y + 2, QStringLiteral("D"), 8);
    lines(p, {{3, y, 13, y}});
}

} // namespace

void paintGate(QPainter &p, const Part &gate) {
    const GateLayout *g = nullptr;
    for (const GateLayout &l : Gates)
        if (l.cls == gate.kind) g = &l;
    // A part that is no gate in the table draws nothing at all, not even its name.
    if (!g) return;
    drawLabel(p, 46, 2, gate.name);
    setPen(p, Black);
    p.drawRect(g->boxX, 15, 34, 54);
    // Input leads stop one pixel before the box: at 36 for a box at 37.
    const int inEnd = g->boxX - 1;
    if (g->twoInputs) {
        drawMarker(p, 3, 23);
        drawMarker(p, 3, 53);
        // Leads run 4 below the y given to their markers, so 23 goes with 27 and 53 with 57.
        lines(p, {{10, 27, inEnd, 27}, {10, 57, inEnd, 57}});
    } else {
        drawMarker(p, 3, 38);
        lines(p, {{10, 42, inEnd, 42}});
    }
    drawMarker(p, 98, 38);
    if (g->inverted) {
        // The lead starts at 76, to the right of the circle that spans 67 to 75.
        lines(p, {{76, 42, 98, 42}});
        circle8(p, 67, 38);
    } else {
        lines(p, {{72, 42, 98, 42}});
    }
    // The marks lie outside Latin-1, so they have to be read as UTF-8.
    drawLabel(p, g->markX, 20, QString::fromUtf8(g->mark), 11);
    if (g->orMark) drawLabel(p, 56, 19, QStringLiteral("l"), 11);
}

// Only the name is read from the part. Input rows are 18 apart: markers at 24, 42, 60 and 78, with
// their leads 4 lower, at 28, 46, 64 and 82.
void paintDFlipFlop(QPainter &p, const DFlipFlop &f) {
    for (int i = 0; i < 4; ++i) drawMarker(p, 38, 24 + 18 * i);
    drawMarker(p, 171, 33);
    drawMarker(p, 171, 69);
    drawLabel(p, 85, 2, f.name);
    directInputLabel(p, "S", 22);
    drawLabel(p, 1, 40, QStringLiteral("D"));
    drawLabel(p, 1, 58, QStringLiteral("CP"));
    directInputLabel(p, "R", 76);
    drawLabel(p, 78, 22, QStringLiteral("S"));
    drawLabel(p, 78, 40, QStringLiteral("1D"));
    drawLabel(p, 86, 58, QStringLiteral("C1"));
    drawLabel(p, 78, 76, QStringLiteral("R"));
    drawLabel(p, 204, 31, QStringLiteral("Q"));
    drawLabel(p, 204, 67, QStringLiteral("Q"));
    // The bar over the lower Q marks it as the complement output.
    lines(p, {{206, 67, 210, 67}});
    setPen(p, Black);
    p.drawRect(72, 15, 72, 80);
    // The clock wedge, open towards the box edge, with its tip at y 64 level with the clock lead.
    p.drawPolyline(QPolygon({QPoint(72, 58), QPoint(80, 64), QPoint(72, 70)}));
    // Set and reset leads stop at 63 because a circle fills 64 to 72, while D and clock run on to
    // the box. The lower output likewise starts at 153, behind its circle.
    lines(p, {{45, 28, 63, 28},
              {45, 46, 72, 46},
              {45, 64, 72, 64},
              {45, 82, 63, 82},
              {144, 37, 171, 37},
              {153, 73, 171, 73}});
    circle8(p, 64, 24);
    circle8(p, 64, 78);
    circle8(p, 144, 69);
}

// The D flip-flop's layout with one more input row of 18: the box grows from 80 to 98, and the
// reset input and complement output move down by the same amount.
void paintJKFlipFlop(QPainter &p, const JkFlipFlop &f) {
    for (int i = 0; i < 5; ++i) drawMarker(p, 38, 24 + 18 * i);
    drawMarker(p, 171, 33);
    drawMarker(p, 171, 87);
    drawLabel(p, 85, 2, f.name);
    directInputLabel(p, "S", 22);
    drawLabel(p, 1, 40, QStringLiteral("J"));
    drawLabel(p, 1, 58, QStringLiteral("CP"));
    lines(p, {{3, 58, 13, 58}}); // the clock acts on its falling edge
    drawLabel(p, 1, 76, QStringLiteral("K"));
    directInputLabel(p, "R", 94);
    drawLabel(p, 78, 22, QStringLiteral("S"));
    drawLabel(p, 78, 40, QStringLiteral("1J"));
    drawLabel(p, 86, 58, QStringLiteral("C1"));
    drawLabel(p, 78, 76, QStringLiteral("1K"));
    drawLabel(p, 78, 94, QStringLiteral("R"));
    drawLabel(p, 204, 31, QStringLiteral("Q"));
    drawLabel(p, 204, 85, QStringLiteral("Q"));
    lines(p, {{206, 85, 210, 85}});
    setPen(p, Black);
    p.drawRect(72, 15, 72, 98);
    p.drawPolyline(QPolygon({QPoint(72, 58), QPoint(80, 64), QPoint(72, 70)}));
    lines(p, {{45, 28, 63, 28},
              {45, 46, 72, 46},
              {45, 64, 63, 64},
              {45, 82, 72, 82},
              {45, 100, 63, 100},
              {144, 37, 171, 37},
              {153, 91, 171, 91}});
    circle8(p, 64, 24);
    // The clock input has a circle here, unlike on the D flip-flop, so its lead also ends at 63.
    circle8(p, 64, 60);
    circle8(p, 64, 96);
    circle8(p, 144, 87);
}

} // namespace render
