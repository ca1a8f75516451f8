#pragma once
// The chart of a scope window, drawn by hand: step lines with gaps in bands
// stacked from the top, one band per trace, over a time axis counted in points.
//
// Each pixel column is drawn once: where a column holds more than one point its
// points collapse into one vertical stroke from their lowest to their highest
// value, so the cost of a repaint is bounded by the width in pixels and by the
// points in view, never by how long the capture has run.

#include <QStringList>
#include <QWidget>

class InstrumentTraces;
class QPainter;

// Where things fall on the chart for one visible range.
struct ChartGeometry {
    QRect area; // the whole chart
    QRect plot; // the bands, inside the chart's 1-pixel margins, above the labels
    int bands = 1;
    double minimum = 0;
    double maximum = 100;

    static ChartGeometry make(const QRect &area, int labelHeight, int bands, double minimum,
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
