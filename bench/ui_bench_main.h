#pragma once
// The main() of a benchmark that needs widgets: offscreen unless told
// otherwise, with the fonts the window uses.

#include "render/render_style.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace bench {

inline int runUiBenchmarks(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    render::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace bench
