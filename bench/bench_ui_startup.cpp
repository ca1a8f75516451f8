// Start-up of the main window: construction, first show and first paint,
// offscreen. The process's own start (loading Qt) comes on top; README records both.
#include "mainwindow/main_window.h"
#include "render/render_style.h"
#include "window_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

static void BM_MainWindowShown(benchmark::State &state) {
    for (auto _ : state) {
        MainWindow w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("window never exposed");
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
    }
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    render::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
