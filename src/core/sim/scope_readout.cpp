#include "sim/scope_readout.h"

#include "sim/instrument_traces.h"
#include "sim/scope_view.h"
#include "sim/trace_measure.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace scope_readout {

namespace {
const char *const NoValue = "—";
// How near (in pixels) a press must come to an edge to take it.
constexpr int EdgeReach = 4;

// Three significant digits, trailing zeros dropped.
std::string number(double v) {
    return fmt::format("{:.3g}", v);
}
} // namespace

const char *const ChooseHint = "点击波形上的一点，可看到它的拍数、时间和产生它的程序行。";

std::string zoomName(std::int64_t pointsPerPage) {
    return pointsPerPage ? std::to_string(pointsPerPage) : "全部";
}

std::vector<std::string> rangeNames() {
    return {"当前页", "全部记录", "光标之间"};
}

std::vector<std::string> triggerKindNames() {
    return {"上升沿", "下降沿", "向上越过", "向下越过"};
}

std::string seconds(double s) {
    if (!std::isfinite(s)) return NoValue;
    const double a = std::fabs(s);
    if (a == 0.0) return "0 s";
    if (a >= 1.0) return number(s) + " s";
    if (a >= 1e-3) return number(s * 1e3) + " ms";
    return number(s * 1e6) + " µs";
}

std::string hertz(double f) {
    if (!std::isfinite(f)) return NoValue;
    if (std::fabs(f) >= 1e3) return number(f / 1e3) + " kHz";
    return number(f) + " Hz";
}

std::string position(std::int64_t tick, double tickSeconds) {
    return fmt::format("第 {} 拍 ({})", tick, seconds(double(tick) * tickSeconds));
}

std::string cursors(std::int64_t a, std::int64_t b, double tickSeconds) {
    const std::int64_t d = b - a;
    return fmt::format("光标1：{}    光标2：{}    差：{} 拍 ({})", position(a, tickSeconds),
                       position(b, tickSeconds), d, seconds(double(d) * tickSeconds));
}

std::string level(const InstrumentTraces &t, int trace, std::int64_t pos) {
    if (pos < t.firstKept() || pos >= t.pointCount(trace)) return NoValue;
    const float v = t.at(trace, int(pos));
    return InstrumentTraces::isGap(v) ? NoValue : number(v);
}

std::vector<std::string> tableHeaders() {
    return {"光标1",  "光标2",      "上升沿",     "下降沿", "周期",  "频率",
            "占空比", "高电平时间", "低电平时间", "最小值", "最大值"};
}

std::vector<std::string> tableRow(const TraceStats &s, double tickSeconds,
                                  const std::string &atCursor1, const std::string &atCursor2) {
    const bool any = s.valued > 0;
    return {atCursor1,
            atCursor2,
            std::to_string(s.rising),
            std::to_string(s.falling),
            seconds(s.period * tickSeconds),
            hertz(s.frequency(tickSeconds)),
            std::isfinite(s.duty) ? number(s.duty * 100.0) + " %" : NoValue,
            seconds(s.highTime * tickSeconds),
            seconds(s.lowTime * tickSeconds),
            any ? number(s.minimum) : NoValue,
            any ? number(s.maximum) : NoValue};
}

ChosenPoint choosePoint(const InstrumentTraces &traces, int band, std::int64_t pressed, int x,
                        const std::function<int(std::int64_t)> &xOf, const std::string &label,
                        double tickSeconds) {
    // A click within a few pixels of an edge means the edge.
    const std::int64_t after = findEdge(traces, band, pressed, EdgeKind::Either, true);
    const std::int64_t before = findEdge(traces, band, pressed + 1, EdgeKind::Either, false);
    std::int64_t edge = -1;
    int best = EdgeReach + 1;
    for (std::int64_t e : {before, after}) {
        if (e < 0) continue;
        const int d = x >= 0 ? std::abs(xOf(e) - x)
                             : int(std::min<std::int64_t>(std::abs(e - pressed), 1 << 20));
        if (d < best) best = d, edge = e;
    }
    if (x < 0 && edge != pressed) edge = -1;
    ChosenPoint c;
    c.point = edge >= 0 ? edge : pressed;
    // The point of an edge shows what the tick before it staged, so that
    // tick's line made the edge; any other point is named by its own tick.
    c.line = traces.lineAt(int(edge >= 0 ? edge - 1 : c.point));
    c.text = position(c.point, tickSeconds) + "  " + label + " = " + level(traces, band, c.point);
    if (traces.isBreak(c.point))
        c.text += "  这里有一段时间没有采集，前后两段并不相连";
    else if (c.line.valid())
        c.text += edge >= 0 ? fmt::format("  这个跳变由第 {} 行产生", c.line.row + 1)
                            : fmt::format("  此拍执行第 {} 行", c.line.row + 1);
    else
        c.text += "  (没有程序行)";
    return c;
}

bool MeasureTable::update(const InstrumentTraces &traces, int bands, MeasureRange range,
                          const ScopeView &view, double tickSeconds) {
    const bool cursors = view.cursorsShown();
    const std::int64_t a = std::min(view.cursor(0), view.cursor(1));
    const std::int64_t b = std::max(view.cursor(0), view.cursor(1));
    std::int64_t from = traces.axisMinimum(), to = traces.axisMaximum();
    if (range == MeasureRange::Whole) from = 0, to = std::numeric_limits<int>::max();
    // Both cursors' own points belong to the range, and so do edges that land
    // on them: two cursors on neighbouring rising edges measure one period.
    if (range == MeasureRange::Cursors && cursors) from = a - 1, to = b + 1;
    if (m_revision == traces.revision() && from == m_from && to == m_to) return false;
    const std::int64_t previousTo = m_to;
    m_revision = traces.revision();
    m_from = from;
    m_to = to;
    m_measurers.resize(std::size_t(bands));
    m_rows.resize(std::size_t(bands));
    for (int t = 0; t < bands; ++t) {
        // Recorded points never change, so a measurement that ran to the end of
        // the recording goes on from there; anything else starts afresh.
        TraceMeasurer &m = m_measurers[std::size_t(t)];
        const std::int64_t first = std::max<std::int64_t>(from, traces.firstKept());
        const bool resume = m.first() == first && m.end() < previousTo && to >= m.end() &&
                            traces.pointCount(t) >= m.end() && m.end() > m.first();
        if (!resume) m.start(first);
        m.extendTo(traces, t, to);
        m_rows[std::size_t(t)] =
            tableRow(m.stats(), tickSeconds, cursors ? level(traces, t, view.cursor(0)) : "",
                     cursors ? level(traces, t, view.cursor(1)) : "");
    }
    return true;
}

} // namespace scope_readout
