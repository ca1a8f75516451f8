/*
 * Converts between a visible range of points and a whole-number thumb, in both directions. The way
 * back uses the extent stored by the last recompute, so a changed recording needs a recompute
 * first.
 */
#include "instruments/scope_scroll.h"

#include <algorithm>
#include <cmath>

void ScopeScrollModel::recompute(qint64 first, qint64 last, qint64 visibleMin, qint64 visibleMax) {
    const qint64 extent = last - first;
    if (extent <= 0) return;
    const qint64 width = qMax<qint64>(1, visibleMax - visibleMin);
    m_first = first;
    m_last = last;
    const double share = double(width) / double(extent);
    const int span = BarMaximum - BarMinimum;
    // With extent 0 to 400 and 100 points visible, the share is 0.25, the page 25 and the travel
    // 75. The lower bound of 1 keeps a thumb for very long recordings.
    m_page = share >= 1.0 ? span : qBound(1, int(std::lround(share * span)), span);
    const int travel = maxPosition();
    if (travel == 0 || extent <= width) {
        m_position = 0;
        return;
    }
    // Where the visible centre lies on the travel of all possible centres.
    const double centre = double(visibleMin + visibleMax) / 2.0;
    const double lowest = double(first) + double(width) / 2.0;
    // In that example a visible range of 150 to 250 gives (200 - 50) / 300 = 0.5, so position 38;
    // minimumFor(38, 100) then returns 152, not 150.
    const double along = (centre - lowest) / double(extent - width);
    m_position = qBound(0, int(std::lround(along * travel)), travel);
}

qint64 ScopeScrollModel::minimumFor(int position, qint64 width) const {
    const int travel = maxPosition();
    const qint64 extent = m_last - m_first;
    const double lowest = double(m_first) + double(width) / 2.0;
    double centre = lowest;
    if (travel > 0 && extent > width)
        centre += double(extent - width) * double(qBound(0, position, travel)) / double(travel);
    return std::llround(centre - double(width) / 2.0);
}

int ScopeScrollModel::positionAfterPageClick(int pages) const {
    return int(std::clamp<qint64>(m_position + qint64(pages) * LargeChange, 0, maxPosition()));
}

int ScopeScrollModel::positionAfterArrowClick(int steps) const {
    return int(std::clamp<qint64>(m_position + qint64(steps) * SmallChange, 0, maxPosition()));
}
