// Gates and flip-flops: fixed rectangular symbols that never show their state.
#include "draw/part_drawing_routines.h"
#include "draw/style.h"

namespace draw {
namespace {

// The inverting gates have their box four units further left: 33 + 34 = 67 is exactly where the
// output circle begins. The others end at 37 + 34 = 71, and their output lead starts at 72.
struct GateLayout {
    PartClass cls;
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

void circle8(DrawList &l, int x, int y) {
    // x and y are the corner of the circle's bounding box, not its centre: (67, 38) centres it on
    // (71, 42), the height of the output lead.
    setPen(l, Black);
    l.drawEllipse(x, y, 8, 8);
}

// Sets its own pen, so callers need not, and leaves it black for whatever follows.
void lines(DrawList &l, std::initializer_list<ILine> segs) {
    setPen(l, Black);
    for (const ILine &s : segs) l.drawLine(s.x1, s.y1, s.x2, s.y2);
}

// Outside labels of the direct set and reset inputs: a subscript D and an
// overbar mark them active low.
void directInputLabel(DrawList &l, const char *name, int y) {
    drawLabel(l, 1, y, name);
    drawLabel(l, 7, y + 2, "D", 8);
    // At the label's top edge, long enough to span both the letter and its subscript.
    lines(l, {{3, y, 13, y}});
}

// The clock input's wedge inside the box.
void clockWedge(DrawList &l) {
    // The base lies on the box's left edge at x = 72 and the tip at y = 64, level with the clock
    // lead. Unlike lines and circle8, this sets no pen, so the caller must have chosen one.
    const IPoint wedge[3] = {{72, 58}, {80, 64}, {72, 70}};
    l.drawPolyline(wedge, 3);
}

} // namespace

void drawGate(DrawList &l, const Part &gate) {
    const GateLayout *g = nullptr;
    for (const GateLayout &gl : Gates)
        if (gl.cls == gate.kind) g = &gl;
    // A part that is not a gate adds nothing to the list.
    if (!g) return;
    drawLabel(l, 46, 2, gate.name);
    setPen(l, Black);
    l.drawRect(g->boxX, 15, 34, 54);
    // Leads stop one unit short of the box: for an AND gate with its box at 37 they run from 10 to
    // 36.
    const int inEnd = g->boxX - 1;
    if (g->twoInputs) {
        drawMarker(l, 3, 23);
        drawMarker(l, 3, 53);
        lines(l, {{10, 27, inEnd, 27}, {10, 57, inEnd, 57}});
    } else {
        drawMarker(l, 3, 38);
        lines(l, {{10, 42, inEnd, 42}});
    }
    drawMarker(l, 98, 38);
    if (g->inverted) {
        // The lead begins at 76, just past the circle, which covers 67 to 75.
        lines(l, {{76, 42, 98, 42}});
        circle8(l, 67, 38);
    } else {
        lines(l, {{72, 42, 98, 42}});
    }
    drawLabel(l, g->markX, 20, g->mark, 11);
    if (g->orMark) drawLabel(l, 56, 19, "l", 11);
}

void drawDFlipFlop(DrawList &l, const DFlipFlop &f) {
    for (int i = 0; i < 4; ++i) drawMarker(l, 38, 24 + 18 * i);
    drawMarker(l, 171, 33);
    drawMarker(l, 171, 69);
    drawLabel(l, 85, 2, f.name);
    directInputLabel(l, "S", 22);
    drawLabel(l, 1, 40, "D");
    drawLabel(l, 1, 58, "CP");
    directInputLabel(l, "R", 76);
    drawLabel(l, 78, 22, "S");
    drawLabel(l, 78, 40, "1D");
    drawLabel(l, 86, 58, "C1");
    drawLabel(l, 78, 76, "R");
    drawLabel(l, 204, 31, "Q");
    drawLabel(l, 204, 67, "Q");
    // The bar over the lower Q marks the complementary output.
    lines(l, {{206, 67, 210, 67}});
    // Needed by the box and also by clockWedge, since the labels before it may have changed the
    // pen.
    setPen(l, Black);
    l.drawRect(72, 15, 72, 80);
    clockWedge(l);
    // Leads ending at 63 leave room for a circle at 64, which closes the gap to the box at 72. Set
    // and reset get one; data and clock run straight through. Each input lead lies four units
    // below its marker's y, as in 24 and 28.
    lines(l, {{45, 28, 63, 28},
              {45, 46, 72, 46},
              {45, 64, 72, 64},
              {45, 82, 63, 82},
              {144, 37, 171, 37},
              {153, 73, 171, 73}});
    circle8(l, 64, 24);
    circle8(l, 64, 78);
    circle8(l, 144, 69);
}

void drawJKFlipFlop(DrawList &l, const JkFlipFlop &f) {
    for (int i = 0; i < 5; ++i) drawMarker(l, 38, 24 + 18 * i);
    drawMarker(l, 171, 33);
    drawMarker(l, 171, 87);
    drawLabel(l, 85, 2, f.name);
    directInputLabel(l, "S", 22);
    drawLabel(l, 1, 40, "J");
    drawLabel(l, 1, 58, "CP");
    lines(l, {{3, 58, 13, 58}}); // the clock acts on its falling edge
    drawLabel(l, 1, 76, "K");
    directInputLabel(l, "R", 94);
    drawLabel(l, 78, 22, "S");
    drawLabel(l, 78, 40, "1J");
    drawLabel(l, 86, 58, "C1");
    drawLabel(l, 78, 76, "1K");
    drawLabel(l, 78, 94, "R");
    drawLabel(l, 204, 31, "Q");
    drawLabel(l, 204, 85, "Q");
    lines(l, {{206, 85, 210, 85}});
    setPen(l, Black);
    l.drawRect(72, 15, 72, 98);
    clockWedge(l);
    // Here the clock lead also stops at 63, for the circle at (64, 60), unlike in drawDFlipFlop,
    // where it reaches the box. The extra K input moves reset down to y = 100 and the inverted
    // output to 91.
    lines(l, {{45, 28, 63, 28},
              {45, 46, 72, 46},
              {45, 64, 63, 64},
              {45, 82, 72, 82},
              {45, 100, 63, 100},
              {144, 37, 171, 37},
              {153, 91, 171, 91}});
    circle8(l, 64, 24);
    circle8(l, 64, 60);
    circle8(l, 64, 96);
    circle8(l, 144, 87);
}

} // namespace draw
