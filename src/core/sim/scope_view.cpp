/*
 * Chooses which stretch of a recording is visible, from the page width, the follow mode and the
 * trigger. The setters store a choice and tell the traces through setRangeHeld() whether the range
 * is held here; while capturing, update() works the page out from the point count. Once capture
 * has stopped update() does nothing, and setPageWidth() and stepPage() move the page themselves.
 */
#include "sim/scope_view.h"

#include "sim/instrument_traces.h"
#include "sim/trace_measure.h"

#include <algorithm>

ScopeView::ScopeView(InstrumentTraces &traces) : m_traces(traces) {}

bool ScopeView::ownsRange() const {
    return m_width != DefaultWidth || m_follow != Follow::Pages || m_trigger.enabled;
}

std::int64_t ScopeView::currentWidth() const {
    if (m_width != Whole) return m_width;
    // Never narrower than a default page: 40 kept points still give 100, 250 give 250.
    return std::max<std::int64_t>(DefaultWidth, m_traces.pointCount(0) - m_traces.firstKept());
}

void ScopeView::place(std::int64_t minimum, std::int64_t width) {
    if (minimum != m_traces.axisMinimum() || minimum + width != m_traces.axisMaximum())
        m_traces.setVisibleRange(minimum, minimum + width);
}

void ScopeView::setPageWidth(std::int64_t width) {
    m_width = width == Whole ? Whole : std::max(SmallestWidth, width);
    m_traces.setRangeHeld(ownsRange());
    if (m_traces.capturing()) {
        update();
        return;
    }
    if (m_width == Whole) {
        place(m_traces.firstKept(), currentWidth());
        return;
    }
    // Zoomed in, the page keeps the middle of what it showed of the recording;
    // either way it stays on the recording, never on an empty page beside it.
    const std::int64_t lo = m_traces.axisMinimum(), hi = m_traces.axisMaximum();
    const std::int64_t first = m_traces.firstKept(), end = m_traces.pointCount(0);
    const std::int64_t a = std::max(lo, first), b = std::min(hi, end);
    // With no overlap between page and recording, the page's own middle serves.
    const std::int64_t centre = a < b ? (a + b) / 2 : (lo + hi) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A page 100..200 zoomed to 20 has centre 150 and becomes 140..160.
    place(std::clamp(centre - m_width / 2, first, std::max(first, end - m_width)), m_width);
}

void ScopeView::setFollow(Follow f) {
    m_follow = f;
    m_traces.setRangeHeld(ownsRange());
    if (m_traces.capturing()) update();
}

void ScopeView::setTrigger(const Trigger &t) {
    m_trigger = t;
    m_armed = t.enabled;
    // Points already recorded cannot fire the trigger.
    m_searchFrom = m_traces.pointCount(0);
    m_triggeredAt = -1;
    m_traces.setRangeHeld(ownsRange());
}

void ScopeView::started() {
    // Setting the same trigger again re-arms it and forgets where it fired in the capture before.
    if (m_trigger.enabled) setTrigger(m_trigger);
    if (ownsRange()) update();
}

std::int64_t ScopeView::findTrigger(std::int64_t from) const {
    const int t = m_trigger.trace;
    switch (m_trigger.kind) {
    case TriggerKind::Rising: return findEdge(m_traces, t, from, EdgeKind::Rising);
    case TriggerKind::Falling: return findEdge(m_traces, t, from, EdgeKind::Falling);
    case TriggerKind::CrossUp: return findCrossing(m_traces, t, from, m_trigger.level, true);
    case TriggerKind::CrossDown: return findCrossing(m_traces, t, from, m_trigger.level, false);
    }
    return -1;
}

void ScopeView::update() {
    if (!m_traces.capturing() || !ownsRange()) return;
    const std::int64_t count = m_traces.pointCount(0);
    const std::int64_t width = currentWidth();
    if (m_trigger.enabled) {
        if (m_armed) {
            const std::int64_t at = findTrigger(m_searchFrom);
            // Nothing found: the next look starts where this one ended.
            if (at >= 0) {
                m_triggeredAt = at;
                m_armed = false;
            } else {
                // The last point is searched again together with its successor, and the start
                // never moves back.
                m_searchFrom = std::max(m_searchFrom, count - 1);
            }
        }
        // A re-armed trigger keeps showing its old page until it fires again; before the first
        // firing the ordinary paging below applies.
        if (m_triggeredAt >= 0) {
            // The trigger point stands a tenth into the page.
            const std::int64_t start = m_triggeredAt - width / 10;
            place(start, width);
            // At width 100 a trigger at 250 shows 240..340 and is done when the count reaches 340.
            // Without the m_armed test, a re-armed trigger would have its search start reset at
            // each look.
            if (!m_armed && count >= start + width) {
                if (m_trigger.single) {
                    m_traces.stopCapture();
                } else {
                    m_armed = true;
                    m_searchFrom = start + width;
                }
            }
            return;
        }
    }
    if (m_width == Whole) {
        place(m_traces.firstKept(), width);
    } else if (m_follow == Follow::Roll) {
        place(std::max<std::int64_t>(0, count - width), width);
    } else {
        // Integer division gives the page of the next point: a count of 250 shows 200..300, and
        // 200 already does.
        place(count / width * width, width);
    }
}

void ScopeView::stepPage(int pages) {
    const std::int64_t width = m_traces.axisMaximum() - m_traces.axisMinimum();
    const std::int64_t first = m_traces.firstKept();
    const std::int64_t last = std::max(first, std::int64_t(m_traces.pointCount(0)) - width);
    // The last step may be shorter than a page: with 250 points, 100..200 moves on to 150..250.
    place(std::clamp(m_traces.axisMinimum() + pages * width, first, std::max(first, last)), width);
}

void ScopeView::showCursors(bool on) {
    if (on && !m_cursorsShown) {
        const std::int64_t a = m_traces.axisMinimum(), w = m_traces.axisMaximum() - a;
        // Cursors that were hidden start afresh on the visible page, at 133 and 166 for 100..200.
        m_cursor[0] = a + w / 3;
        m_cursor[1] = a + 2 * w / 3;
    }
    m_cursorsShown = on;
}
