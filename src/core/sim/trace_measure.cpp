/*
 * Measures recorded traces and searches them for edges and level crossings. A TraceMeasurer is
 * reset by start; each extendTo then walks only the positions after the last end and feeds
 * stretches of equal points to addRun, which joins them into levels, detects edges and keeps
 * running sums. stats turns those sums into means and can be called between extensions.
 * measureTrace does all of this in one go, while findEdge and findCrossing search the recording
 * directly and keep no state.
 */
#include "sim/trace_measure.h"

#include "base/float_bits.h"
#include "sim/instrument_traces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float Threshold = 0.5f;

// -1 for a gap, else the level.
int levelOf(float v) {
    // NaN is tested first because it compares false with the threshold and would otherwise pass
    // for a low level.
    return std::isnan(v) ? -1 : v >= Threshold ? 1 : 0;
}

// Calls run(start, end, value) for every stretch of identical points (the same
// bit pattern, so a gap's NaN matches itself) within [first, end) of a trace.
// Most traces hold long steady stretches: eight points at a time are compared
// with the stretch's value, which the compiler turns into vector compares.
template <typename Run>
void forEachRun(const InstrumentTraces &t, int trace, std::int64_t first, std::int64_t end,
                Run &&run) {
    first = std::max<std::int64_t>(first, t.firstKept());
    end = std::min<std::int64_t>(end, t.pointCount(trace));
    // An empty range makes no call at all, so every stretch reported holds at least one point.
    if (first >= end) return;
    std::int64_t runStart = first;
    // The current stretch is kept outside the span callback, so a stretch that continues from one
    // span into the next is reported once.
    std::uint32_t runBits = bitsOf(t.at(trace, int(first)));
    t.forEachSpan(trace, first, end, [&](std::int64_t pos, const float *p, const float *e) {
        const float *start = p;
        while (p < e) {
            if (e - p >= 8) {
                std::uint32_t w[8];
                std::memcpy(w, p, sizeof w);
                int differ = 0;
                for (int j = 0; j < 8; ++j) differ |= int(w[j] != runBits);
                // A block that differs somewhere is not skipped; the code below moves on by one
                // point and the block test is tried again from there.
                if (!differ) {
                    p += 8;
                    continue;
                }
            }
            const std::uint32_t b = bitsOf(*p);
            if (b != runBits) {
                const std::int64_t at = pos + (p - start);
                run(runStart, at, floatOf(runBits));
                runStart = at;
                runBits = b;
            }
            ++p;
        }
    });
    // A stretch is reported only when a different value follows, so the last one has to be closed
    // here. Points 0 0 1 1 1 from position 10 give (10, 12, 0) and then (12, 15, 1).
    run(runStart, end, floatOf(runBits));
}

} // namespace

void TraceMeasurer::start(std::int64_t first) {
    *this = TraceMeasurer();
    m_first = m_end = std::max<std::int64_t>(first, 0);
}

void TraceMeasurer::extendTo(const InstrumentTraces &t, int trace, std::int64_t end) {
    // If the recording has dropped points since the last call, the walk resumes at the first kept
    // one. That position lies past m_levelEnd, so addRun treats the jump as a break and not as an
    // edge.
    const std::int64_t from = std::max<std::int64_t>(m_end, t.firstKept());
    end = std::min<std::int64_t>(end, t.pointCount(trace));
    if (end <= from) return;
    m_end = end;
    // A stretch cut at the last end goes on here: the same level meeting at
    // that position joins it below, so resuming measures exactly as one walk.
    forEachRun(t, trace, from, end,
               [this](std::int64_t a, std::int64_t b, float v) { addRun(a, b, v); });
}

// Forgets only the starting points from which a stretch or period could be measured; counts and
// sums gathered so far stay.
void TraceMeasurer::lineBroken() {
    m_levelSince = -1;
    m_rising.sinceBreak = m_falling.sinceBreak = -1;
}

// Expects stretches in ascending order. For low [0, 3), high [3, 5), low [5, 9) and high from 9,
// the edge at 3 adds no length because the first low did not begin at an edge. The edge at 5 adds
// a high time of 2; the edge at 9 adds a low time of 4 and a rising period of 9 - 3 = 6.
void TraceMeasurer::addRun(std::int64_t a, std::int64_t b, float v) {
    const int l = levelOf(v);
    if (l < 0) {
        m_level = -1;
        lineBroken();
        return;
    }
    m_valued += b - a;
    if (l) m_high += b - a;
    m_lo = std::min(m_lo, v);
    m_hi = std::max(m_hi, v);
    if (v != 0.0f && v != 1.0f) m_digital = false;
    // Stretches differ by value, not level, so 0.7 followed by 0.9 arrives as two and is joined
    // here into one high level.
    if (l == m_level && m_levelEnd == a) {
        m_levelEnd = b;
        return;
    }
    // m_level still holds the level before the edge, so the length added goes to the level that
    // just ended, whereas the edge is filed under the new one.
    if (m_level >= 0 && m_levelEnd == a) {
        // An edge at a: the stretch before it ended here; if it also began at
        // an edge it was whole.
        if (m_levelSince >= 0) {
            (m_level ? m_highSum : m_lowSum) += double(a - m_levelSince);
            ++(m_level ? m_highRuns : m_lowRuns);
        }
        Edges &e = l ? m_rising : m_falling;
        if (e.first < 0) e.first = a;
        e.last = a;
        ++e.count;
        if (e.sinceBreak >= 0) {
            e.periodSum += double(a - e.sinceBreak);
            ++e.periods;
        }
        e.sinceBreak = a;
        m_levelSince = a;
    } else {
        // Reached at the first value, after a gap or after skipped positions: the level's true
        // beginning is unknown, so its length must not count.
        lineBroken();
    }
    m_level = l;
    m_levelEnd = b;
}

TraceStats TraceMeasurer::stats() const {
    TraceStats s;
    s.first = m_first;
    s.end = m_end;
    s.valued = m_valued;
    s.high = m_high;
    s.rising = m_rising.count;
    s.falling = m_falling.count;
    s.firstRising = m_rising.first;
    s.lastRising = m_rising.last;
    s.firstFalling = m_falling.first;
    s.lastFalling = m_falling.last;
    s.digital = m_digital;
    if (s.valued > 0) {
        s.minimum = m_lo;
        s.maximum = m_hi;
        // A first estimate over all valued points, replaced below once a whole high and a whole
        // low stretch exist. In the example at addRun that gives 2 / (2 + 4), unaffected by the
        // cut-off ends.
        s.duty = double(s.high) / double(s.valued);
    }
    if (m_rising.periods)
        s.period = m_rising.periodSum / double(m_rising.periods);
    else if (m_falling.periods)
        s.period = m_falling.periodSum / double(m_falling.periods);
    if (m_highRuns) s.highTime = m_highSum / double(m_highRuns);
    if (m_lowRuns) s.lowTime = m_lowSum / double(m_lowRuns);
    if (m_highRuns && m_lowRuns) s.duty = s.highTime / (s.highTime + s.lowTime);
    return s;
}

TraceStats measureTrace(const InstrumentTraces &t, int trace, std::int64_t first,
                        std::int64_t end) {
    TraceMeasurer m;
    m.start(std::max<std::int64_t>(first, t.firstKept()));
    m.extendTo(t, trace, end);
    TraceStats s = m.stats();
    s.end = std::max(s.first, std::min<std::int64_t>(end, t.pointCount(trace)));
    return s;
}

std::int64_t findEdge(const InstrumentTraces &t, int trace, std::int64_t from, EdgeKind kind,
                      bool forwards) {
    const std::int64_t first = t.firstKept();
    const std::int64_t count = t.pointCount(trace);
    auto isEdge = [&](std::int64_t k) {
        // The first kept point has no neighbour before it to compare with, so it cannot be an
        // edge.
        if (k <= first || k >= count) return false;
        const int a = levelOf(t.at(trace, int(k - 1))), b = levelOf(t.at(trace, int(k)));
        if (a < 0 || b < 0 || a == b) return false;
        return kind == EdgeKind::Either || (kind == EdgeKind::Rising) == (b == 1);
    };
    if (forwards) {
        std::int64_t found = -1;
        // Runs give the edges without looking at every point.
        int previous = -1;
        std::int64_t previousEnd = -1;
        // Starts one point early so that a change between from - 1 and from is seen as an edge at
        // from.
        forEachRun(t, trace, std::max(first, from - 1), count,
                   [&](std::int64_t a, std::int64_t b, float v) {
                       // The walk cannot be stopped from here, so once an edge is found the
                       // remaining stretches are passed over.
                       if (found >= 0) return;
                       const int l = levelOf(v);
                       if (l >= 0 && previous >= 0 && previous != l && previousEnd == a &&
                           a >= from && isEdge(a))
                           found = a;
                       previous = l;
                       previousEnd = b;
                   });
        return found;
    }
    for (std::int64_t k = std::min(from, count - 1); k > first; --k)
        if (isEdge(k)) return k;
    return -1;
}

std::int64_t findCrossing(const InstrumentTraces &t, int trace, std::int64_t from, double level,
                          bool rising) {
    const std::int64_t count = t.pointCount(trace);
    // NaN means there is no earlier value. The point at from - 1 only fills it in, and a gap sets
    // it to NaN again, so no crossing is reported across a gap.
    float previous = std::numeric_limits<float>::quiet_NaN();
    for (std::int64_t k = std::max<std::int64_t>(from - 1, t.firstKept()); k < count; ++k) {
        const float v = t.at(trace, int(k));
        if (k >= from && !std::isnan(previous) && !std::isnan(v)) {
            // Equality counts as above: with level 2.5, going from 2.0 to 2.5 is a rising
            // crossing, but 3.0 to 2.5 is not yet a falling one.
            if (rising ? previous < level && v >= level : previous >= level && v < level) return k;
        }
        previous = v;
    }
    return -1;
}
