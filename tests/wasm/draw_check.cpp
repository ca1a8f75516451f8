// The drawing lists of every part class, a palette icon, a wire and a scope
// page, printed as their encoded words: the native build and the WebAssembly
// build must print the same, so a page draws what the window draws.
#include "canvas/canvas.h"
#include "circuit/catalog.h"
#include "circuit/circuit.h"
#include "draw/canvas_drawing.h"
#include "draw/palette_icon.h"
#include "draw/part_drawing.h"
#include "draw/trace_page.h"
#include "sim/instrument_traces.h"

#include <cstdio>

namespace {

// Text as wide as its bytes, lines 12 high: the same on every machine.
class FixedMetrics final : public draw::TextMetrics {
public:
    int height(const draw::Font &) const override { return 12; }
    int advance(const draw::Font &, std::string_view text) const override {
        return 6 * int(text.size());
    }
};

void print(const char *name, const draw::DrawList &l) {
    const std::vector<std::uint32_t> words = l.encode();
    std::printf("%s %zu\n", name, words.size());
    for (std::size_t k = 0; k < words.size(); ++k)
        std::printf("%08x%c", unsigned(words[k]), k % 8 == 7 || k + 1 == words.size() ? '\n' : ' ');
}

} // namespace

int main() {
    const FixedMetrics metrics;
    Circuit circuit;
    for (int s = 0; s < PaletteSlotCount; ++s) {
        Part *part = circuit.paletteItemClick(s);
        if (!part) continue;
        // A state that shows: lit, turned, pressed, digits on, a reading.
        if (auto *m = partAs<Motor>(part)) m->angle = 37.5f + float(s);
        if (auto *v = partAs<Servo>(part)) v->angle = -30.25f;
        if (auto *led = partAs<CathodeLed>(part)) led->lit = 1;
        if (auto *k = partAs<Keypad>(part)) k->keys[6] = 1;
        if (auto *d = partAs<TwoDigitDisplay>(part)) d->segments[3] = 1;
        if (auto *d = partAs<SixDigitDisplay>(part)) d->segments[17] = 1;
        if (auto *v = partAs<Voltmeter>(part)) v->reading = "4.98047";
        draw::DrawList l;
        draw::drawPart(l, *part, metrics);
        print(part->name.c_str(), l);
    }
    draw::PaletteIconPicture icon;
    if (draw::paletteIconPicture(16, icon, metrics)) print("icon16", icon.list);

    Canvas &canvas = circuit.canvas();
    CanvasObject *a = canvas.newObject(30, 40, 0, 0, ShapeNone);
    CanvasObject *b = canvas.newObject(300, 200, 0, 0, ShapeNone);
    Wire *w = canvas.newConnection(a, b, 0, 0);
    w->setStyle(WireCurved);
    w->appendBendPoint(Point(120, 260));
    draw::DrawList wire;
    draw::drawWire(wire, *w);
    print("wire", wire);

    InstrumentTraces traces(4);
    traces.startCapture();
    for (int k = 0; k < 300; ++k)
        for (int t = 0; t < 4; ++t) traces.appendSample(t, ((k >> (t + 2)) & 1) ? 1.0 : 0.25);
    draw::DrawList chart;
    draw::drawChart(chart, Rect(0, 0, 558, 435), traces, 4, 20, 260,
                    draw::Font{draw::FontRole::Ui, 8, false}, metrics);
    print("chart", chart);
    return 0;
}
