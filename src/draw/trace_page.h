#pragma once
// The chart of a scope window: step lines with gaps in bands stacked from the
// top, one band per trace, over a time axis counted in points, and what is
// drawn over it (band names, cursors, the chosen point).
//
// Each pixel column is drawn once: where a column holds more than one point its
// points collapse into one vertical stroke from their lowest to their highest
// value, so the cost of a repaint is bounded by the width in pixels and by the
// points in view, never by how long the capture has run.

#include "base/geometry.h"
#include "draw/draw_list.h"

#include <cstdint>
#include <string>
#include <vector>

class InstrumentTraces;

namespace draw {

// Where things fall on the chart for one visible range.
struct ChartGeometry {
    Rect area; // the whole chart
    Rect plot; // the bands, inside the chart's 1-pixel margins, above the labels
    int bands = 1;
    double minimum = 0;
    double maximum = 100;

    static ChartGeometry make(const Rect &area, int labelHeight, int bands, double minimum,
                              double maximum);
    // Pixel columns per point; below 1 several points share a column.
    double pixelsPerPoint() const;
    int xFor(double position) const;
    int bandTop(int band) const;
    int bandBottom(int band) const;
    // Value 1 lies one pixel below the band's top, value 0 one pixel above its
    // bottom; values outside 0 to 1 are held at the band's edge.
    int yFor(int band, double value) const;
};

// The strip under the plot that holds the time labels, for text in `font`.
int chartLabelHeight(const Font &font, const TextMetrics &metrics);

// The chart of `traces` over [minimum, maximum] into `area`, its text in `font`.
void drawChart(DrawList &l, const Rect &area, const InstrumentTraces &traces, int bands,
               double minimum, double maximum, const Font &font, const TextMetrics &metrics);

struct ChartOverlay {
    std::vector<std::string> labels; // a name per band, at the band's top-left
    bool cursorsShown = false;
    std::int64_t cursor[2] = {0, 0};
    int markerBand = -1; // -1: no point chosen
    std::int64_t marker = 0;
};

// What is drawn over the traces, clipped to the plot.
void drawChartOverlay(DrawList &l, const ChartGeometry &g, const ChartOverlay &overlay,
                      const Font &font, const TextMetrics &metrics);

} // namespace draw
