#include "instruments/trace_plot.h"

#include "sim/instrument_traces.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QColor Grid(0, 128, 0);
const QColor Lime(0, 255, 0);
const QColor CursorColours[2] = {QColor(255, 220, 0), QColor(0, 200, 255)};
// How near (in pixels) a press must come to a cursor to take it.
constexpr int CursorReach = 4;
const QColor DroppedShade(48, 48, 48);
// Where the capture stopped and went on again: the line does not join there.
const QColor BreakMark(200, 200, 200);

int labelHeightFor(const QFontMetrics &fm) {
    return fm.height() + 2;
}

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

Span scan(const InstrumentTraces &t, int trace, qint64 a, qint64 b) {
    Span s;
    t.forEachSpan(trace, a, b,
                  [&s](qint64, const float *p, const float *e) { scanPoints(p, e, s); });
    return s;
}

// The first of from, 2 from, 5 from, 10 from, 20 from, ... that is at least
// `least`: always a multiple of from.
qint64 niceStep(qint64 from, double least) {
    for (qint64 scale = 1;; scale *= 10)
        for (qint64 m : {1, 2, 5})
            if (double(from * m * scale) >= least || scale > (qint64(1) << 40))
                return from * m * scale;
}

// Few points per column: every point is a horizontal hold up to the next point
// and a vertical jump to it when the next point has a value. The last point holds
// for one point's width too, so a value just recorded, or one standing alone
// between gaps, is never invisible.
void drawSparse(std::vector<QLine> &lines, const ChartGeometry &g, const InstrumentTraces &t,
                int trace) {
    const qint64 count = t.pointCount(trace);
    const qint64 k0 = std::max<qint64>(t.firstKept(), qint64(std::floor(g.minimum)));
    const qint64 k1 = std::min<qint64>(count - 1, qint64(std::ceil(g.maximum)));
    for (qint64 k = k0; k <= k1; ++k) {
        const float v = t.at(trace, int(k));
        if (InstrumentTraces::isGap(v)) continue;
        const int y = g.yFor(trace, v);
        // Point k owns the columns from its own up to the next point's, where the
        // jump (or the gap) begins.
        const int xa = g.xFor(double(k)), xb = g.xFor(double(k + 1));
        lines.emplace_back(xa, y, std::max(xa, xb - 1), y);
        const float next = t.at(trace, int(k + 1));
        if (!InstrumentTraces::isGap(next)) {
            const int yn = g.yFor(trace, next);
            if (yn != y) lines.emplace_back(xb, y, xb, yn);
        }
    }
}

// Many points per column: one vertical stroke per column over the values it
// holds, reaching back to the previous column's last value when no gap lies
// between, which draws the jump into the column.
void drawDense(std::vector<QLine> &lines, const ChartGeometry &g, const InstrumentTraces &t,
               int trace) {
    const qint64 count = t.pointCount(trace);
    const int width = g.plot.width();
    const double perColumn = 1.0 / g.pixelsPerPoint();
    float previous = std::numeric_limits<float>::quiet_NaN();
    for (int c = 0; c < width; ++c) {
        const qint64 a = std::max<qint64>(0, qint64(std::ceil(g.minimum + c * perColumn)));
        const qint64 b =
            std::min<qint64>(count, qint64(std::ceil(g.minimum + (c + 1) * perColumn)));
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
        lines.emplace_back(x, g.yFor(trace, s.hi), x, g.yFor(trace, s.lo));
    }
}

} // namespace

// ------------------------------------------------------------ geometry

ChartGeometry ChartGeometry::make(const QRect &area, int labelHeight, int bands, double minimum,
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
    return plot.top() + int(qint64(plot.height()) * band / bands);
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

// ------------------------------------------------------------ the widget

TracePlot::TracePlot(const InstrumentTraces &traces, int bands, QWidget *parent)
    : QWidget(parent), m_traces(traces), m_bands(bands) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
}

ChartGeometry TracePlot::chartGeometry() const {
    return ChartGeometry::make(rect(), labelHeightFor(fontMetrics()), m_bands,
                               double(m_traces.axisMinimum()), double(m_traces.axisMaximum()));
}

void TracePlot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintChart(p, rect(), m_traces, m_bands, double(m_traces.axisMinimum()),
               double(m_traces.axisMaximum()));
    paintOverlay(p, chartGeometry());
}

void TracePlot::setLabels(const QStringList &labels) {
    if (labels == m_labels) return;
    m_labels = labels;
    update();
}

void TracePlot::setCursors(bool shown, qint64 a, qint64 b) {
    m_cursorsShown = shown;
    m_cursor[0] = a;
    m_cursor[1] = b;
    update();
}

void TracePlot::setMarker(int band, qint64 position) {
    m_markerBand = band;
    m_marker = position;
    update();
}

qint64 TracePlot::positionAt(int x) const {
    const ChartGeometry g = chartGeometry();
    return qint64(std::floor(g.minimum + double(x - g.plot.left()) / g.pixelsPerPoint()));
}

int TracePlot::bandAt(int y) const {
    const ChartGeometry g = chartGeometry();
    for (int b = 0; b < g.bands; ++b)
        if (y >= g.bandTop(b) && y <= g.bandBottom(b)) return b;
    return -1;
}

int TracePlot::xOf(qint64 position) const {
    return chartGeometry().xFor(double(position));
}

void TracePlot::paintOverlay(QPainter &p, const ChartGeometry &g) {
    p.save();
    p.setClipRect(g.plot);
    const QFontMetrics fm = p.fontMetrics();
    for (int b = 0; b < std::min<int>(g.bands, int(m_labels.size())); ++b) {
        // On a dark plate, so a trace running under the name does not hide it.
        const QRect r(g.plot.left() + 2, g.bandTop(b) + 2, fm.horizontalAdvance(m_labels[b]) + 4,
                      fm.height());
        p.fillRect(r, QColor(0, 0, 0, 170));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, m_labels[b]);
    }
    if (m_cursorsShown)
        for (int i = 0; i < 2; ++i) {
            const int x = g.xFor(double(m_cursor[i]));
            p.setPen(QPen(CursorColours[i], 1, Qt::DashLine));
            p.drawLine(x, g.plot.top(), x, g.plot.bottom());
            p.drawText(x + 3, g.plot.bottom() - 3, QString::number(i + 1));
        }
    if (m_markerBand >= 0 && m_markerBand < g.bands) {
        const int x = g.xFor(double(m_marker));
        p.setPen(QPen(Qt::red, 2));
        p.drawRect(x - 3, g.bandTop(m_markerBand) + 1, 6,
                   g.bandBottom(m_markerBand) - g.bandTop(m_markerBand) - 2);
    }
    p.restore();
}

void TracePlot::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    const int x = e->position().toPoint().x();
    if (m_cursorsShown)
        for (int i = 0; i < 2; ++i)
            if (std::abs(xOf(m_cursor[i]) - x) <= CursorReach) {
                m_dragging = i;
                return;
            }
    const int band = bandAt(e->position().toPoint().y());
    if (band >= 0) emit pointClicked(band, positionAt(x), x);
}

void TracePlot::mouseMoveEvent(QMouseEvent *e) {
    if (m_dragging < 0) return;
    const qint64 pos = positionAt(e->position().toPoint().x());
    if (pos == m_cursor[m_dragging]) return;
    m_cursor[m_dragging] = pos;
    update();
    emit cursorMoved(m_dragging, pos);
}

void TracePlot::mouseReleaseEvent(QMouseEvent *) {
    m_dragging = -1;
}

void TracePlot::paintChart(QPainter &p, const QRect &area, const InstrumentTraces &traces,
                           int bands, double minimum, double maximum) {
    const QFontMetrics fm = p.fontMetrics();
    const ChartGeometry g = ChartGeometry::make(area, labelHeightFor(fm), bands, minimum, maximum);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(area, Qt::black);
    // Positions whose points a long recording has dropped are shaded, so an
    // empty stretch there is not mistaken for open probes.
    if (double(traces.firstKept()) > g.minimum) {
        const int x = std::min(g.xFor(double(traces.firstKept())), g.plot.right() + 1);
        p.fillRect(QRect(QPoint(g.plot.left(), g.plot.top()), QPoint(x - 1, g.plot.bottom())),
                   DroppedShade);
    }

    // Horizontal grid: 0, 0.5 and 1 of every band.
    std::vector<QLine> lines;
    p.setPen(QPen(Grid, 0));
    for (int b = 0; b < g.bands; ++b)
        for (double v : {0.0, 0.5, 1.0}) {
            const int y = g.yFor(b, v);
            lines.emplace_back(g.plot.left(), y, g.plot.right(), y);
        }

    // Vertical grid every 10 points; a range too wide for that thins it out so
    // the lines never merge into a green wash.
    const double ppp = g.pixelsPerPoint();
    const qint64 gridStep = niceStep(10, 4.0 / ppp);
    const qint64 firstGrid = qint64(std::ceil(g.minimum / double(gridStep))) * gridStep;
    for (qint64 pos = firstGrid; double(pos) <= g.maximum; pos += gridStep) {
        const int x = g.xFor(double(pos));
        lines.emplace_back(x, g.plot.top(), x, g.plot.bottom());
    }
    p.drawLines(lines.data(), int(lines.size()));

    // Breaks are marked at every zoom: when a pixel column holds many points,
    // the one point without a value would not show on its own.
    const std::vector<int> &breaks = traces.breaks();
    auto at = std::lower_bound(breaks.begin(), breaks.end(), qint64(std::floor(g.minimum)));
    if (at != breaks.end() && double(*at) <= g.maximum) {
        p.setPen(QPen(BreakMark, 1, Qt::DotLine));
        for (; at != breaks.end() && double(*at) <= g.maximum; ++at) {
            const int x = g.xFor(double(*at) + 0.5);
            p.drawLine(x, g.plot.top(), x, g.plot.bottom());
        }
    }

    // Time labels in the strip under the plot, as many as fit side by side.
    p.setPen(Lime);
    const int widest = fm.horizontalAdvance(QString::number(qint64(std::ceil(g.maximum))));
    const qint64 labelStep = niceStep(gridStep, double(widest + 8) / ppp);
    const qint64 firstLabel = qint64(std::ceil(g.minimum / double(labelStep))) * labelStep;
    const int labelTop = g.plot.bottom() + 2;
    int lastRight = std::numeric_limits<int>::min();
    for (qint64 pos = firstLabel; double(pos) <= g.maximum; pos += labelStep) {
        const QString text = QString::number(pos);
        const int w = fm.horizontalAdvance(text);
        // Kept whole inside the chart at both ends; one pushed inwards there
        // gives way rather than overwrite its neighbour.
        const int x = std::clamp(g.xFor(double(pos)) - w / 2, area.left() + 1, area.right() - w);
        if (x <= lastRight) continue;
        p.drawText(QRect(x, labelTop, w, fm.height()), Qt::AlignCenter, text);
        lastRight = x + w + 3;
    }

    // The traces, clipped to the plot so holds reaching past the range stop at
    // its edge.
    p.setClipRect(g.plot);
    p.setPen(QPen(Lime, 0));
    const bool dense = ppp < 1.0;
    for (int trace = 0; trace < std::min(g.bands, traces.traceCount()); ++trace) {
        lines.clear();
        if (dense)
            drawDense(lines, g, traces, trace);
        else
            drawSparse(lines, g, traces, trace);
        p.drawLines(lines.data(), int(lines.size()));
    }
    p.restore();
}
