#include "sim/instrument_traces.h"

#include <algorithm>

InstrumentTraces::InstrumentTraces(int traceCount) : m_traces(std::max(traceCount, 0)) {
    resetSession();
}

void InstrumentTraces::append(int trace, float v) {
    if (trace < 0 || trace >= TraceCount()) return;
    Trace &t = m_traces[trace];
    if (t.count == std::numeric_limits<int>::max()) return; // full: drop, never wrap
    const int slot = t.count & (BlockPoints - 1);
    if (slot == 0 && (t.count >> BlockShift) == int(t.blocks.size()))
        t.blocks.push_back(std::make_unique<float[]>(BlockPoints));
    t.blocks[t.count >> BlockShift][slot] = v;
    ++t.count;
    ++m_revision;
}

void InstrumentTraces::AppendSample(int trace, double value) {
    // A sample is never NaN on a real net; should one arrive it shows as a gap.
    append(trace, float(value));
}

void InstrumentTraces::AppendGap(int trace) {
    append(trace, kGap);
}

int InstrumentTraces::PointCount(int trace) const {
    return trace >= 0 && trace < TraceCount() ? m_traces[trace].count : 0;
}

void InstrumentTraces::ScrollTimeAxis(int offset) {
    if (m_rangeHeld) return;
    m_axisMin += offset;
    m_axisMax += offset;
    ++m_revision;
}

void InstrumentTraces::recordLineSlow(ProgramLine line, int count) {
    // Points appended without a tick behind them (a test feeding the traces
    // directly) have no line.
    while (m_lines.Count() < count - 1) m_lines.Append(ProgramLine{});
    m_lines.Append(line);
    m_lines.KeepFrom(FirstKept());
}

std::size_t InstrumentTraces::StorageBytes() const {
    std::size_t n = 0;
    for (const Trace &t : m_traces)
        n += t.blocks.size() * (BlockPoints * sizeof(float) + sizeof(std::unique_ptr<float[]>));
    return n;
}

void InstrumentTraces::ScrollTo(qint64 minimum) {
    const qint64 width = m_axisMax - m_axisMin;
    m_axisMin = minimum;
    m_axisMax = minimum + width;
    ++m_revision;
}

void InstrumentTraces::SetVisibleRange(qint64 minimum, qint64 maximum) {
    m_axisMin = minimum;
    m_axisMax = std::max(maximum, minimum + 1);
    ++m_revision;
}

void InstrumentTraces::resetSession() {
    for (Trace &t : m_traces) t = Trace{};
    m_lines.Clear();
    m_capturing = false;
    m_buttons = {true, false, false};
    ++m_revision;
}

// Each handler does nothing while its button is disabled, as the window would
// not let it be pressed.
void InstrumentTraces::startCapture() {
    if (!m_buttons.run) return;
    m_capturing = true;
    m_buttons = {false, true, false};
    // Show the page into which the next point falls.
    const qint64 n = PointCount(0) / PageWidth * PageWidth;
    m_axisMin = n;
    m_axisMax = n + PageWidth;
    ++m_revision;
}

void InstrumentTraces::stopCapture() {
    if (!m_buttons.stop) return;
    m_capturing = false;
    m_buttons = {true, false, true};
    ++m_revision;
}

void InstrumentTraces::clearCapture() {
    if (!m_buttons.clear) return;
    for (Trace &t : m_traces) t = Trace{};
    m_lines.Clear();
    m_axisMin = 0;
    m_axisMax = PageWidth;
    ++m_revision;
}
