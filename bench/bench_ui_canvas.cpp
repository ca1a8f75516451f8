// Canvas painting with all 43 palette parts placed and wired, bodies drawn as
// plain rectangles by the owner-draw handler (the part painters add their own
// cost on top). The view is 1280 by 800, offscreen.

#include "canvas/canvas_view.h"
#include "canvas/hit_test.h"
#include "circuit/circuit.h"
#include "full_palette.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

struct Scene {
    Circuit c;
    std::unique_ptr<CanvasView> view;
    std::vector<Part *> parts;

    Scene() {
        Canvas &canvas = c.canvas();
        canvas.options = OptionCanDrag | OptionCanSelect;
        canvas.resizeHandles = false;
        parts = placeFullPalette(c);
        // A wire from each part to the next, with one bend, in the three styles.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            CanvasObject *a = parts[i]->pins.front(), *b = parts[i + 1]->pins.front();
            Wire *w = canvas.newConnection(a, b, 0, 0);
            w->appendBendPoint(Point((a->left() + b->left()) / 2, (a->top() + b->top()) / 2 + 15));
            w->setStyle(i % 3 == 0   ? WireStraight
                        : i % 3 == 1 ? WireElbowHorizontal
                                     : WireElbowVertical);
        }
        canvas.setSelected(parts[5]->body, true);

        view = std::make_unique<CanvasView>(&canvas);
        view->OnDrawObject = [](CanvasView *, CanvasObject *o, QPainter &p, const QRect &r) {
            p.setPen(Qt::darkBlue);
            p.setBrush(QColor(220, 230, 255));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        };
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(1280, 800);
        view->show();
        QApplication::processEvents();
    }
};

// Built after the application object and destroyed before it.
Scene *g_scene = nullptr;
Scene &scene() {
    return *g_scene;
}

void BM_FullRepaint(benchmark::State &state) {
    Scene &s = scene();
    for (auto _ : state) {
        s.view->canvasRepaintAll();
        s.view->viewport()->repaint();
    }
    state.counters["objects"] = s.c.canvas().objectCount();
    state.counters["wires"] = s.c.canvas().connectionCount();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_PaintCanvasIntoImage(benchmark::State &state) {
    Scene &s = scene();
    QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        s.view->PaintCanvas(p, img.rect());
    }
}
BENCHMARK(BM_PaintCanvasIntoImage)->Unit(benchmark::kMicrosecond);

// What a tick costs the canvas when one part changes its look.
void BM_OneBodyRepaint(benchmark::State &state) {
    Scene &s = scene();
    CanvasObject *body = s.parts[12]->body;
    const QRect r = QRect(s.view->canvasToClient(qtRect(body->boundsRect()).topLeft()),
                          qtRect(body->boundsRect()).size())
                        .adjusted(-3, -3, 3, 3);
    for (auto _ : state) {
        body->repaintObject();
        s.view->viewport()->repaint(r);
    }
}
BENCHMARK(BM_OneBodyRepaint)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State &state) {
    Scene &s = scene();
    int i = 0;
    for (auto _ : state) {
        const QPoint p((i * 97) % 1280, (i * 61) % 800);
        benchmark::DoNotOptimize(hitTest(s.c.canvas(), corePoint(p), 5));
        ++i;
    }
}
BENCHMARK(BM_HitTest);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_scene = new Scene;
    benchmark::RunSpecifiedBenchmarks();
    delete g_scene;
    benchmark::Shutdown();
    return 0;
}
