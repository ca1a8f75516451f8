#pragma once
// What a scope shows in words, whichever front end draws it: the captions,
// the choices of its tools, the cursors' line, the measurement table and the
// line about a chosen point, from the core's measurements.

#include "circuit/part_descriptions.h"
#include "sim/line_history.h"
#include "sim/trace_measure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class InstrumentTraces;
class ScopeView;

namespace scope_readout {

inline constexpr const char *OscilloscopeCaption = "示波器";
using ::AudioAnalyserCaption;

// Points per page the zoom offers; 0 (全部) shows the whole recording.
inline constexpr std::int64_t ZoomSteps[] = {20,   50,   100,   200,    500,     1000,
                                             2000, 5000, 10000, 100000, 1000000, 0};
std::string zoomName(std::int64_t pointsPerPage);
// 当前页, 全部记录, 光标之间: in the order of the measure range's values.
std::vector<std::string> rangeNames();
// 上升沿, 下降沿, 向上越过, 向下越过: in the order of the trigger kinds.
std::vector<std::string> triggerKindNames();
// The read-out before any point is chosen.
extern const char *const ChooseHint;

// "12 ms", "1.5 s", "250 µs"; "—" for no value.
std::string seconds(double s);
// "40 Hz", "1.2 kHz"; "—" for no value.
std::string hertz(double f);
// "第 120 拍 (0.12 s)"
std::string position(std::int64_t tick, double tickSeconds);
// The cursors' line: both positions and their difference.
std::string cursors(std::int64_t a, std::int64_t b, double tickSeconds);
// The level of a trace at a position: "1", "0", "0.42" or "—" for a gap.
std::string level(const InstrumentTraces &t, int trace, std::int64_t position);

std::vector<std::string> tableHeaders();
// One row of the table: levels at the cursors (empty strings when hidden),
// edges, period, frequency, duty, high and low time, minimum and maximum.
std::vector<std::string> tableRow(const TraceStats &s, double tickSeconds,
                                  const std::string &atCursor1, const std::string &atCursor2);

// What a press on a band chose: the point (an edge within reach of the
// pixel column pressed, else the point under it), the read-out's line about
// it and the program line that made it.
struct ChosenPoint {
    std::int64_t point = 0;
    std::string text;
    ProgramLine line;
};
// `x` is the pixel column pressed and `xOf` gives a position's column; with
// x < 0 only an edge exactly at `pressed` counts as one.
ChosenPoint choosePoint(const InstrumentTraces &traces, int band, std::int64_t pressed, int x,
                        const std::function<int(std::int64_t)> &xOf, const std::string &label,
                        double tickSeconds);

// What the measurement table covers: the visible page, the whole recording,
// or the stretch between the cursors (both cursors' own points included).
enum class MeasureRange { Page, Whole, Cursors };

// The measurement table, measured again only when something it shows has
// changed; a recording that grows is measured on from where the last look
// ended rather than from its start.
class MeasureTable {
public:
    // The next look measures afresh (the cursors moved, the range changed).
    void invalidate() { m_revision = ~std::uint64_t(0); }
    // True when the rows were measured again.
    bool update(const InstrumentTraces &traces, int bands, MeasureRange range,
                const ScopeView &view, double tickSeconds);
    // A row per band, cells under tableHeaders().
    const std::vector<std::vector<std::string>> &rows() const { return m_rows; }

private:
    std::uint64_t m_revision = ~std::uint64_t(0);
    std::int64_t m_from = -1, m_to = -1;
    std::vector<TraceMeasurer> m_measurers;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace scope_readout
