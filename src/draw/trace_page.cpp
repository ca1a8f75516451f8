#include "draw/trace_page.h"

#include "sim/instrument_traces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace draw {
namespace {

constexpr Colour Grid = 0xFF008000;
constexpr Colour Lime = 0xFF00FF00;
constexpr Colour CursorColours[2] = {0xFFFFDC00, 0xFF00C8FF};
constexpr Colour DroppedShade = 0xFF303030;
// Where the capture stopped and went on again: the line does not join there.
constexpr Colour BreakMark = 0xFFC8C8C8;
// Band names sit on a dark plate, so a trace running under one does not hide it.
constexpr Colour NamePlate = 0xAA000000;

// The lowest and highest value among the points [a, b) of a trace; gaps are
// skipped by the comparisons themselves (NaN compares false).
struct Span {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    bool any() const { return lo <= hi; }
};

// Eight lanes side by side let the compiler turn the loop into vector min and
// max instructions; the order of the operands keeps a NaN (a gap) from ever
// replacing a lane's value.
void scanPoints(const float *p, const float *e, Span &s) {
    constexpr int Lanes = 8;
    float lo[Lanes], hi[Lanes];
    for (int j = 0; j < Lanes; ++j) lo[j] = s.lo, hi[j] = s.hi;
    for (; e - p >= Lanes; p += Lanes)
        for (int j = 0; j < Lanes; ++j) {
            lo[j] = p[j] < lo[j] ? p[j] : lo[j];
            hi[j] = p[j] > hi[j] ? p[j] : hi[j];
        }
    for (; p != e; ++p) {
        if (*p < s.lo) s.lo = *p;
        if (*p > s.hi) s.hi = *p;
    }
    for (int j = 0; j < Lanes; ++j) {
        if (lo[j] < s.lo) s.lo = lo[j];
        if (hi[j] > s.hi) s.hi = hi[j];
    }
}

Span scan(const InstrumentTraces &t, int trace, std::int64_t a, std::int64_t b) {
    Span s;
    t.forEachSpan(trace, a, b,
                  [&s](std::int64_t, const float *p, const float *e) { scanPoints(p, e, s); });
    return s;
}

// The first of from, 2 from, 5 from, 10 from, 20 from, ... that is at least
// `least`: always a multiple of from.
std::int64_t niceStep(std::int64_t from, double least) {
    for (std::int64_t scale = 1;; scale *= 10)
        for (std::int64_t m : {1, 2, 5})
            if (double(from * m * scale) >= least || scale > (std::int64_t(1) << 40))
                return from * m * scale;
}

// Few points per column: every point is a horizontal hold up to the next point
// and a vertical jump to it when the next point has a value. The last point holds
// for one point's width too, so a value just recorded, or one standing alone
// between gaps, is never invisible.
void sparseLines(std::vector<ILine> &lines, const ChartGeometry &g, const InstrumentTraces &t,
                 int trace) {
    const std::int64_t count = t.pointCount(trace);
    const std::int64_t k0 =
        std::max<std::int64_t>(t.firstKept(), std::int64_t(std::floor(g.minimum)));
    const std::int64_t k1 = std::min<std::int64_t>(count - 1, std::int64_t(std::ceil(g.maximum)));
    for (std::int64_t k = k0; k <= k1; ++k) {
        const float v = t.at(trace, int(k));
        if (InstrumentTraces::isGap(v)) continue;
        const int y = g.yFor(trace, v);
        // Point k owns the columns from its own up to the next point's, where the
        // jump (or the gap) begins.
        const int xa = g.xFor(double(k)), xb = g.xFor(double(k + 1));
        lines.push_back({xa, y, std::max(xa, xb - 1), y});
        const float next = t.at(trace, int(k + 1));
        if (!InstrumentTraces::isGap(next)) {
            const int yn = g.yFor(trace, next);
            if (yn != y) lines.push_back({xb, y, xb, yn});
        }
    }
}

// Many points per column: one vertical stroke per column over the values it
// holds, reaching back to the previous column's last value when no gap lies
// between, which draws the jump into the column.
void denseLines(std::vector<ILine> &lines, const ChartGeometry &g, const InstrumentTraces &t,
                int trace) {
    const std::int64_t count = t.pointCount(trace);
    const int width = g.plot.width();
    const double perColumn = 1.0 / g.pixelsPerPoint();
    float previous = std::numeric_limits<float>::quiet_NaN();
    for (int c = 0; c < width; ++c) {
        const std::int64_t a =
            std::max<std::int64_t>(0, std::int64_t(std::ceil(g.minimum + c * perColumn)));
        const std::int64_t b =
            std::min<std::int64_t>(count, std::int64_t(std::ceil(g.minimum + (c + 1) * perColumn)));
        if (b <= 0) continue;
        if (a >= count) break;
        if (a >= b) continue;
        Span s = scan(t, trace, a, b);
        const float first = t.at(trace, int(a));
        if (!InstrumentTraces::isGap(previous) && !InstrumentTraces::isGap(first)) {
            s.lo = std::min(s.lo, previous);
            s.hi = std::max(s.hi, previous);
        }
        previous = t.at(trace, int(b - 1));
        if (!s.any()) continue;
        const int x = g.plot.left() + c;
        lines.push_back({x, g.yFor(trace, s.hi), x, g.yFor(trace, s.lo)});
    }
}

IRect irect(const Rect &r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

// ------------------------------------------------------------ geometry

ChartGeometry ChartGeometry::make(const Rect &area, int labelHeight, int bands, double minimum,
                                  double maximum) {
    ChartGeometry g;
    g.area = area;
    g.plot = area.adjusted(1, 1, -1, -1 - labelHeight);
    g.bands = std::max(1, bands);
    g.minimum = minimum;
    g.maximum = maximum > minimum ? maximum : minimum + 1;
    return g;
}

double ChartGeometry::pixelsPerPoint() const {
    return double(std::max(1, plot.width() - 1)) / (maximum - minimum);
}

int ChartGeometry::xFor(double position) const {
    const double x = std::floor((position - minimum) * pixelsPerPoint());
    // Far off-chart positions are held just outside, where clipping drops them.
    return plot.left() + int(std::clamp(x, -2.0, double(plot.width() + 1)));
}

int ChartGeometry::bandTop(int band) const {
    return plot.top() + int(std::int64_t(plot.height()) * band / bands);
}

int ChartGeometry::bandBottom(int band) const {
    return bandTop(band + 1) - 1;
}

int ChartGeometry::yFor(int band, double value) const {
    const int top = bandTop(band) + 1;
    const int bottom = bandBottom(band) - 1;
    const double v = std::clamp(value, 0.0, 1.0);
    return top + int(std::lround((1.0 - v) * (bottom - top)));
}

// ------------------------------------------------------------ drawing

int chartLabelHeight(const Font &font, const TextMetrics &metrics) {
    return metrics.height(font) + 2;
}

void drawChart(DrawList &l, const Rect &area, const InstrumentTraces &traces, int bands,
               double minimum, double maximum, const Font &font, const TextMetrics &metrics) {
    const int textHeight = metrics.height(font);
    const ChartGeometry g =
        ChartGeometry::make(area, chartLabelHeight(font, metrics), bands, minimum, maximum);
    l.save();
    l.setFont(font);
    l.setAntialiasing(false);
    l.fillRect(area.x(), area.y(), area.width(), area.height(), 0xFF000000);
    // Positions whose points a long recording has dropped are shaded, so an
    // empty stretch there is not mistaken for open probes.
    if (double(traces.firstKept()) > g.minimum) {
        const int x = std::min(g.xFor(double(traces.firstKept())), g.plot.right() + 1);
        l.fillRect(g.plot.left(), g.plot.top(), x - g.plot.left(), g.plot.height(), DroppedShade);
    }

    // Horizontal grid: 0, 0.5 and 1 of every band.
    std::vector<ILine> lines;
    l.setPen(Pen{Grid, 0});
    for (int b = 0; b < g.bands; ++b)
        for (double v : {0.0, 0.5, 1.0}) {
            const int y = g.yFor(b, v);
            lines.push_back({g.plot.left(), y, g.plot.right(), y});
        }

    // Vertical grid every 10 points; a range too wide for that thins it out so
    // the lines never merge into a green wash.
    const double ppp = g.pixelsPerPoint();
    const std::int64_t gridStep = niceStep(10, 4.0 / ppp);
    const std::int64_t firstGrid = std::int64_t(std::ceil(g.minimum / double(gridStep))) * gridStep;
    for (std::int64_t pos = firstGrid; double(pos) <= g.maximum; pos += gridStep) {
        const int x = g.xFor(double(pos));
        lines.push_back({x, g.plot.top(), x, g.plot.bottom()});
    }
    l.drawLines(lines.data(), int(lines.size()));

    // Breaks are marked at every zoom: when a pixel column holds many points,
    // the one point without a value would not show on its own.
    const std::vector<int> &breaks = traces.breaks();
    auto at = std::lower_bound(breaks.begin(), breaks.end(), std::int64_t(std::floor(g.minimum)));
    if (at != breaks.end() && double(*at) <= g.maximum) {
        l.setPen(Pen{BreakMark, 1, PenStyle::Dot});
        for (; at != breaks.end() && double(*at) <= g.maximum; ++at) {
            const int x = g.xFor(double(*at) + 0.5);
            l.drawLine(x, g.plot.top(), x, g.plot.bottom());
        }
    }

    // Time labels in the strip under the plot, as many as fit side by side.
    l.setPen(Lime);
    const int widest = metrics.advance(font, std::to_string(std::int64_t(std::ceil(g.maximum))));
    const std::int64_t labelStep = niceStep(gridStep, double(widest + 8) / ppp);
    const std::int64_t firstLabel =
        std::int64_t(std::ceil(g.minimum / double(labelStep))) * labelStep;
    const int labelTop = g.plot.bottom() + 2;
    int lastRight = std::numeric_limits<int>::min();
    for (std::int64_t pos = firstLabel; double(pos) <= g.maximum; pos += labelStep) {
        const std::string text = std::to_string(pos);
        const int w = metrics.advance(font, text);
        // Kept whole inside the chart at both ends; one pushed inwards there
        // gives way rather than overwrite its neighbour.
        const int x = std::clamp(g.xFor(double(pos)) - w / 2, area.left() + 1, area.right() - w);
        if (x <= lastRight) continue;
        l.drawText(IRect{x, labelTop, w, textHeight}, AlignCenter, text);
        lastRight = x + w + 3;
    }

    // The traces, clipped to the plot so holds reaching past the range stop at
    // its edge.
    l.setClipRect(irect(g.plot));
    l.setPen(Pen{Lime, 0});
    const bool dense = ppp < 1.0;
    for (int trace = 0; trace < std::min(g.bands, traces.traceCount()); ++trace) {
        lines.clear();
        if (dense)
            denseLines(lines, g, traces, trace);
        else
            sparseLines(lines, g, traces, trace);
        l.drawLines(lines.data(), int(lines.size()));
    }
    l.restore();
}

void drawChartOverlay(DrawList &l, const ChartGeometry &g, const ChartOverlay &overlay,
                      const Font &font, const TextMetrics &metrics) {
    l.save();
    l.setFont(font);
    l.setClipRect(irect(g.plot));
    const int textHeight = metrics.height(font);
    for (int b = 0; b < std::min<int>(g.bands, int(overlay.labels.size())); ++b) {
        const std::string &name = overlay.labels[b];
        const IRect r{g.plot.left() + 2, g.bandTop(b) + 2, metrics.advance(font, name) + 4,
                      textHeight};
        l.fillRect(r.x, r.y, r.w, r.h, NamePlate);
        l.setPen(0xFFFFFFFF);
        l.drawText(r, AlignCenter, name);
    }
    if (overlay.cursorsShown)
        for (int i = 0; i < 2; ++i) {
            const int x = g.xFor(double(overlay.cursor[i]));
            l.setPen(Pen{CursorColours[i], 1, PenStyle::Dash});
            l.drawLine(x, g.plot.top(), x, g.plot.bottom());
            l.drawText(x + 3, g.plot.bottom() - 3, std::to_string(i + 1));
        }
    if (overlay.markerBand >= 0 && overlay.markerBand < g.bands) {
        const int x = g.xFor(double(overlay.marker));
        l.setPen(Pen{0xFFFF0000, 2});
        l.drawRect(x - 3, g.bandTop(overlay.markerBand) + 1, 6,
                   g.bandBottom(overlay.markerBand) - g.bandTop(overlay.markerBand) - 2);
    }
    l.restore();
}

} // namespace draw
