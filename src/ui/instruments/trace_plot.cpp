/*
 * Paints the waveform bands through draw lists replayed onto a QPainter, and maps mouse pixels
 * back to chart positions. The overlay, the hit tests and the drags take their scale from
 * chartGeometry(), so a press lands on the position drawn under it. The setters store overlay
 * state and ask for a repaint. The mouse handlers share that state, and between press and release
 * m_dragging holds the index of the cursor in hand.
 */
#include "instruments/trace_plot.h"

#include "qt_core_types.h"
#include "render/qt_draw.h"
#include "sim/instrument_traces.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// How near (in pixels) a press must come to a cursor to take it.
constexpr int CursorReach = 4;

// The chart's text face: the painter's (the widget's) own size and weight of
// the interface face.
draw::Font chartFont(const QFont &f) {
    // Qt gives a point size of -1 for a font set in pixels, so that size is passed negated: 8
    // points gives 8, 11 pixels gives -11.
    return draw::Font{draw::FontRole::Ui, f.pointSize() > 0 ? f.pointSize() : -f.pixelSize(),
                      f.bold()};
}

} // namespace

// ------------------------------------------------------------ the widget

TracePlot::TracePlot(const InstrumentTraces &traces, int bands, QWidget *parent)
    : QWidget(parent), m_traces(traces), m_bands(bands) {
    // Qt skips erasing the background, so the chart has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
}

ChartGeometry TracePlot::chartGeometry() const {
    return ChartGeometry::make(
        coreRect(rect()), draw::chartLabelHeight(chartFont(font()), render::qtTextMetrics()),
        m_bands, double(m_traces.axisMinimum()), double(m_traces.axisMaximum()));
}

void TracePlot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintChart(p, rect(), m_traces, m_bands, double(m_traces.axisMinimum()),
               double(m_traces.axisMaximum()));
    // The overlay goes second, or the chart would cover the cursors and labels.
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
    // floor, not a cast, keeps columns left of the plot apart from the first position: with
    // minimum 0 and 4 pixels per point, one pixel left gives -0.25 and so -1. Nothing is clamped
    // to the visible range.
    return qint64(std::floor(g.minimum + double(x - g.plot.left()) / g.pixelsPerPoint()));
}

int TracePlot::bandAt(int y) const {
    const ChartGeometry g = chartGeometry();
    // Both edges count as inside; a row shared by two bands goes to the lower index.
    for (int b = 0; b < g.bands; ++b)
        if (y >= g.bandTop(b) && y <= g.bandBottom(b)) return b;
    return -1;
}

int TracePlot::xOf(qint64 position) const {
    return chartGeometry().xFor(double(position));
}

void TracePlot::paintOverlay(QPainter &p, const ChartGeometry &g) {
    draw::ChartOverlay overlay;
    for (const QString &label : m_labels) overlay.labels.push_back(label.toStdString());
    overlay.cursorsShown = m_cursorsShown;
    overlay.cursor[0] = m_cursor[0];
    overlay.cursor[1] = m_cursor[1];
    overlay.markerBand = m_markerBand;
    overlay.marker = m_marker;
    draw::DrawList l;
    draw::drawChartOverlay(l, g, overlay, chartFont(p.font()), render::qtTextMetrics());
    render::replay(p, l);
}

void TracePlot::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    const int x = e->position().toPoint().x();
    // A cursor takes the press before the chart does, and cursor 0 wins when both are near. A
    // cursor at column 50 is taken from 46 to 54.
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
    // Several pixels can share one position, so the signal goes out only on a real change.
    if (pos == m_cursor[m_dragging]) return;
    // Stored before the signal, so a slot that calls setCursors() has the last word.
    m_cursor[m_dragging] = pos;
    update();
    emit cursorMoved(m_dragging, pos);
}

void TracePlot::mouseReleaseEvent(QMouseEvent *) {
    m_dragging = -1;
}

void TracePlot::paintChart(QPainter &p, const QRect &area, const InstrumentTraces &traces,
                           int bands, double minimum, double maximum) {
    draw::DrawList l;
    draw::drawChart(l, coreRect(area), traces, bands, minimum, maximum, chartFont(p.font()),
                    render::qtTextMetrics());
    render::replay(p, l);
}
