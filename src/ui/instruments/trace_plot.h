#pragma once
// The scope window's chart widget: the drawing library draws the chart and
// what lies over it; this widget holds the overlay's state and turns presses
// and drags into positions and cursor moves.

#include "draw/trace_page.h"

#include <QStringList>
#include <QWidget>

class InstrumentTraces;
class QPainter;

using ChartGeometry = draw::ChartGeometry;

class TracePlot : public QWidget {
    Q_OBJECT
public:
    TracePlot(const InstrumentTraces &traces, int bands, QWidget *parent = nullptr);

    int bandCount() const { return m_bands; }
    // The geometry of the chart as it is shown now, for the traces' visible range.
    ChartGeometry chartGeometry() const;

    // Draws the chart of traces over [minimum, maximum] into area.
    static void paintChart(QPainter &p, const QRect &area, const InstrumentTraces &traces,
                           int bands, double minimum, double maximum);

    // ---- what is drawn over the traces
    // A name per band, written at the band's top-left corner.
    void setLabels(const QStringList &labels);
    const QStringList &labels() const { return m_labels; }
    // Cursor positions (none when hidden) and the chosen point (band -1: none).
    void setCursors(bool shown, qint64 a, qint64 b);
    void setMarker(int band, qint64 position);
    // The position under a pixel column and the band under a pixel row.
    qint64 positionAt(int x) const;
    int bandAt(int y) const;
    // The pixel column of a position.
    int xOf(qint64 position) const;

Q_SIGNALS:
    // A press away from the cursors: the point under it.
    void pointClicked(int band, qint64 position, int x);
    // A cursor dragged to a new position.
    void cursorMoved(int which, qint64 position);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void paintOverlay(QPainter &p, const ChartGeometry &g);

    const InstrumentTraces &m_traces;
    int m_bands;
    QStringList m_labels;
    bool m_cursorsShown = false;
    qint64 m_cursor[2] = {0, 0};
    int m_dragging = -1;
    int m_markerBand = -1;
    qint64 m_marker = 0;
};
