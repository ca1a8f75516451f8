#pragma once
// What a student reads off a trace: edges, period, duty cycle, high and low
// times, extremes. Pure functions over a range of recorded positions; every
// reader starts at the recording's first kept position, so a recording that
// has let go of its oldest points measures what it still holds.
//
// A value counts as high from 0.5 up, the middle of the probes' range. An edge
// is a change of level between two neighbouring points that both have a value:
// a gap breaks the line, and what comes after it is a new start, not an edge.
// Times are in ticks (positions); the caller turns them into seconds.

#include <cstdint>
#include <limits>

class InstrumentTraces;

struct TraceStats {
    static constexpr double None = std::numeric_limits<double>::quiet_NaN();

    std::int64_t first = 0, end = 0; // the positions measured, [first, end)
    std::int64_t valued = 0;         // points with a value
    std::int64_t high = 0;           // of those, points at the high level
    std::int64_t rising = 0, falling = 0;
    std::int64_t firstRising = -1, lastRising = -1;
    std::int64_t firstFalling = -1, lastFalling = -1;
    // Mean of the whole periods: from a rising edge to the next one with no
    // gap between them (falling edges when no two rising ones are so); None
    // without one. A period never spans a gap, whose length is unknown.
    double period = None;
    // Mean length of the high and low stretches that begin and end at an edge.
    double highTime = None;
    double lowTime = None;
    // High share of a period; without whole stretches, of all points with a value.
    double duty = None;
    double minimum = None, maximum = None;
    // Every value is 0 or 1 (a logic signal); true for a trace with no value.
    bool digital = true;

    // Per second, for a tick lasting tickSeconds.
    double frequency(double tickSeconds) const {
        return period > 0 ? 1.0 / (period * tickSeconds) : None;
    }
};

TraceStats measureTrace(const InstrumentTraces &traces, int trace, std::int64_t first,
                        std::int64_t end);

// The same measurement taken in steps: a window measuring a recording that
// grows only walks the points added since its last look.
class TraceMeasurer {
public:
    void start(std::int64_t first);
    // Measures on up to `end` (never past the recorded points).
    void extendTo(const InstrumentTraces &traces, int trace, std::int64_t end);
    std::int64_t first() const { return m_first; }
    std::int64_t end() const { return m_end; }
    TraceStats stats() const;

private:
    struct Edges {
        std::int64_t count = 0, first = -1, last = -1;
        // The last edge since the line last broke (-1: none), and the whole
        // periods from one such edge to the next.
        std::int64_t sinceBreak = -1;
        std::int64_t periods = 0;
        double periodSum = 0;
    };
    void lineBroken();
    void addRun(std::int64_t a, std::int64_t b, float v);

    std::int64_t m_first = 0, m_end = 0;
    std::int64_t m_valued = 0, m_high = 0;
    Edges m_rising, m_falling;
    float m_lo = std::numeric_limits<float>::infinity();
    float m_hi = -std::numeric_limits<float>::infinity();
    bool m_digital = true;
    int m_level = -1;               // level of the stretch before, -1 after a gap
    std::int64_t m_levelSince = -1; // where that level began with an edge, -1 otherwise
    std::int64_t m_levelEnd = -1;   // end of the points at that level
    double m_highSum = 0, m_lowSum = 0;
    std::int64_t m_highRuns = 0, m_lowRuns = 0;
};

enum class EdgeKind { Rising, Falling, Either };
// The position of the first edge of `kind` at or after `from` (searching
// forwards) or at or before it (backwards), within [first kept, end); -1 when
// none. An edge's position is that of the first point at the new level.
std::int64_t findEdge(const InstrumentTraces &traces, int trace, std::int64_t from, EdgeKind kind,
                      bool forwards = true);

// The first position at or after `from` where the trace crosses `level`
// (upwards when `rising`), for analog triggers; -1 when none. A crossing is
// where a point at or above the level follows one below it (or the reverse).
std::int64_t findCrossing(const InstrumentTraces &traces, int trace, std::int64_t from,
                          double level, bool rising);
