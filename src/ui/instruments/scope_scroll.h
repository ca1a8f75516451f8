#pragma once
// The scroll bar under a scope chart, in the bar's own units and free of any
// widget so its arithmetic can be checked on its own.
//
// The bar spans 0 to 100. Its thumb shows the visible share of the recorded
// extent, measured only when the bar is recomputed (Stop, Clear); until then the
// thumb is larger than the bar and fills it. A click beside the thumb moves by
// far more than the whole bar and an arrow click too, so either lands on an end.
//
// The thumb's travel maps linearly onto the travel of the visible range's
// centre, so the two ends of the bar show exactly the first and the last page
// whatever rounding the whole-number thumb size needed.

#include <QtGlobal>

class ScopeScrollModel {
public:
    static constexpr int BarMinimum = 0;
    static constexpr int BarMaximum = 100;
    static constexpr int InitialPage = 125000;
    static constexpr int LargeChange = 3000;
    static constexpr int SmallChange = 300;

    int page() const { return m_page; }
    int position() const { return m_position; }
    // The furthest the thumb's leading edge can go.
    int maxPosition() const { return qMax(0, BarMaximum - BarMinimum - m_page); }
    // The extent measured at the last recomputation.
    qint64 first() const { return m_first; }
    qint64 last() const { return m_last; }

    // Measures the extent [first, last] of the recorded points and places the
    // thumb at the centre of the visible range. An extent of no width leaves the
    // bar as it was.
    void recompute(qint64 first, qint64 last, qint64 visibleMin, qint64 visibleMax);

    // The visible range's minimum for a thumb position, keeping the range's width.
    qint64 minimumFor(int position, qint64 width) const;
    void setPosition(int position) { m_position = qBound(0, position, maxPosition()); }
    // Where a click beside the thumb (pages: -1 or +1) or an arrow click
    // (steps) takes it.
    int positionAfterPageClick(int pages) const;
    int positionAfterArrowClick(int steps) const;

private:
    int m_page = InitialPage;
    int m_position = 0;
    qint64 m_first = 0;
    qint64 m_last = 0;
};
