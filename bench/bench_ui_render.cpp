// Painting cost of the part drawings: a whole canvas holding every palette
// part, and the single-body repaint that a state change causes.
#include "circuit/circuit.h"
#include "qt_core_types.h"
#include "render/part_painter.h"
#include "render/pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// All 43 palette parts, spread over the canvas row by row.
void placeAll(Circuit &c) {
    int x = 0, y = 0, rowHeight = 0;
    for (int s = 0; s < PaletteSlotCount; ++s) {
        Part *p = c.paletteItemClick(s);
        // A part that would cross the 1280-pixel right edge starts a new row, below the tallest
        // part of the row just finished.
        if (x + p->width > 1280) {
            x = 0;
            // The modulo keeps every row start under 700, so later rows go back to the top and may
            // overlap earlier ones: y 600 with a row height of 150 gives 50.
            y = (y + rowHeight) % 700;
            rowHeight = 0;
        }
        c.movePartTo(p->body, x, y);
        x += p->width;
        rowHeight = std::max(rowHeight, p->height);
    }
}

void BM_FullRepaintAllParts(benchmark::State &state) {
    // Runs ahead of the timed loop, so loading is not counted as painting.
    render::loadPictures();
    Circuit c;
    placeAll(c);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&canvas);
        p.fillRect(canvas.rect(), Qt::white);
        for (const PartEntry &e : c.parts())
            paintPartBody(p, c, e.body, qtRect(e.body->boundsRect()));
        // The painter must let go of the image before its pixels are read.
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_FullRepaintAllParts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RepaintOneLed(benchmark::State &state) {
    render::loadPictures();
    Circuit c;
    placeAll(c);
    // The cast is unchecked: slot 9 has to hold a CathodeLed, which depends on the palette order
    // placeAll follows.
    auto *led = static_cast<CathodeLed *>(c.slot(9));
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Flipping the state each pass makes the timing cover the lit and unlit looks alternately.
        led->lit = !led->lit;
        const QRect r = qtRect(led->body->boundsRect());
        QPainter p(&canvas);
        p.setClipRect(r);
        p.fillRect(r, Qt::white);
        paintPartBody(p, c, led->body, r);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_RepaintOneLed)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv) {
    // Has to precede the application object, which picks its platform on construction; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
