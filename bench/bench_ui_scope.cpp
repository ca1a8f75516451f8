// The oscilloscope window with a long recording: repaint time of the window and
// of the chart alone, appending, and the memory each recorded point costs.

#include "instruments/scope_window.h"
#include "instruments/trace_plot.h"
#include "sim/simulator.h"
#include "sim/trace_export.h"
#include "sim/trace_measure.h"

#include <QBuffer>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int Points = 1'000'000;

// Eight traces as a busy circuit would leave them: square waves of several
// periods, a slow analog ramp, a PWM-like duty and a probe that drops out now
// and then.
void record(InstrumentTraces &t, int points) {
    t.startCapture();
    for (int k = 0; k < points; ++k) {
        for (int i = 0; i < 5; ++i) t.appendSample(i, double((k >> (i + 1)) & 1));
        t.appendSample(5, double(k % 256) / 255.0);
        t.appendSample(6, 0.5 + 0.5 * std::sin(k * 0.001));
        if (k % 1000 < 10)
            t.appendGap(7);
        else
            t.appendSample(7, double((k / 7) & 1));
        if ((k + 1) % 100 == 0) t.scrollTimeAxis(100);
    }
}

struct Recording {
    Simulator sim;
    std::unique_ptr<OscilloscopeWindow> window;
    Recording() {
        record(sim.scopeTraces(), Points);
        window = std::make_unique<OscilloscopeWindow>(sim);
        window->stopCapture();
        window->ScrollBar->setValue(window->ScrollBar->maximum() / 2); // mid-recording page
        window->show();
        // A window paints only once the platform has exposed it.
        while (!window->windowHandle() || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Made on first use and destroyed before the application object (a static
// widget outliving QApplication crashes at exit).
std::unique_ptr<Recording> theRecording;
Recording &recording() {
    if (!theRecording) theRecording = std::make_unique<Recording>();
    return *theRecording;
}

void BM_ScopeWindowRepaint(benchmark::State &state) {
    Recording &r = recording();
    for (auto _ : state) r.window->repaint();
    state.counters["points_per_trace"] = r.sim.scopeTraces().pointCount(0);
}
BENCHMARK(BM_ScopeWindowRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The same into an image, which cannot be skipped by the platform.
void BM_ScopeWindowRender(benchmark::State &state) {
    Recording &r = recording();
    QImage image(r.window->size(), QImage::Format_RGB32);
    for (auto _ : state) r.window->render(&image);
}
BENCHMARK(BM_ScopeWindowRender)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The worst case the chart can meet: the whole recording in one view, every
// column folding over thousands of points.
void BM_ChartWholeRecording(benchmark::State &state) {
    Recording &r = recording();
    QImage image(558, 435, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        TracePlot::paintChart(p, image.rect(), r.sim.scopeTraces(), 8, 0, Points);
    }
}
BENCHMARK(BM_ChartWholeRecording)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_ChartPage(benchmark::State &state) {
    Recording &r = recording();
    QImage image(558, 435, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        TracePlot::paintChart(p, image.rect(), r.sim.scopeTraces(), 8, 500000, 500100);
    }
}
BENCHMARK(BM_ChartPage)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The window with both cursors shown and the table measuring the whole
// recording, its figures brought up to date before every repaint.
void BM_ScopeWindowRepaintMeasuring(benchmark::State &state) {
    Recording &r = recording();
    r.window->showCursors(true);
    for (auto _ : state) {
        r.window->setMeasureRange(ScopeWindow::Range::Whole); // forgets the last measurement
        r.window->repaint();
    }
    r.window->showCursors(false);
    r.window->setMeasureRange(ScopeWindow::Range::Page);
}
BENCHMARK(BM_ScopeWindowRepaintMeasuring)->Unit(benchmark::kMillisecond)->Repetitions(9);

// Measuring all eight traces of the whole recording from scratch, as after
// Clear or a change of the range; a growing recording is measured on from
// where the last look ended instead.
void BM_MeasureWholeRecording(benchmark::State &state) {
    Recording &r = recording();
    for (auto _ : state)
        for (int t = 0; t < 8; ++t)
            benchmark::DoNotOptimize(measureTrace(r.sim.scopeTraces(), t, 0, Points));
}
BENCHMARK(BM_MeasureWholeRecording)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The whole recording as a value change dump, into memory.
void BM_VcdExport8x1M(benchmark::State &state) {
    Recording &r = recording();
    const ExportSource src = r.window->exportSource();
    qint64 bytes = 0;
    for (auto _ : state) {
        StringExportWriter b;
        writeVcd(b, src);
        bytes = qint64(b.text.size());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_VcdExport8x1M)->Unit(benchmark::kMillisecond)->Repetitions(3);

// One tick's worth of points; the chart is left alone. With `lines`, also the
// program line the tick ran, as the simulator records it.
void appendTicks(benchmark::State &state, bool lines) {
    InstrumentTraces t(8);
    t.startCapture();
    int k = 0;
    for (auto _ : state) {
        if (t.pointCount(0) >= (1 << 24)) {
            state.PauseTiming();
            t.stopCapture();
            t.clearCapture();
            t.startCapture();
            state.ResumeTiming();
        }
        for (int i = 0; i < 8; ++i) t.appendSample(i, double(k & 1));
        if (lines) t.recordLine({qint16(k & 63), quint16(k & 63)});
        ++k;
    }
}
void BM_AppendTick(benchmark::State &state) {
    appendTicks(state, false);
}
BENCHMARK(BM_AppendTick);
void BM_AppendTickWithLine(benchmark::State &state) {
    appendTicks(state, true);
}
BENCHMARK(BM_AppendTickWithLine);

void BM_MemoryPerPoint(benchmark::State &state) {
    Recording &r = recording();
    const InstrumentTraces &t = r.sim.scopeTraces();
    for (auto _ : state) benchmark::DoNotOptimize(t.storageBytes());
    const double points = double(t.pointCount(0) - t.firstKept()) * t.traceCount();
    state.counters["bytes_per_point"] = double(t.storageBytes()) / points;
}
BENCHMARK(BM_MemoryPerPoint)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRecording.reset();
    return 0;
}
