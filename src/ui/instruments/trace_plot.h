#pragma once
// The chart of a scope window, drawn by hand: step lines with gaps in bands
// stacked from the top, one band per trace, over a time axis counted in points.
//
// Each pixel column is drawn once: where a column holds more than one point its
// points collapse into one vertical stroke from their lowest to their highest
// value, so the cost of a repaint is bounded by the width in pixels and by the
// points in view, never by how long the capture has run.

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

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const InstrumentTraces &m_traces;
    int m_bands;
};
