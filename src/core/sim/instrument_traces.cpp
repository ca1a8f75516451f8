#include "sim/instrument_traces.h"

#include <algorithm>

InstrumentTraces::InstrumentTraces(int traceCount, int blockLimit)
    : m_traces(std::max(traceCount, 0)), m_blockLimit(std::max(blockLimit, 2)) {
    resetSession();
}

void InstrumentTraces::append(int trace, float v) {
    if (trace < 0 || trace >= TraceCount()) return;
    Trace &t = m_traces[trace];
    if (t.count == std::numeric_limits<int>::max()) return; // full: drop, never wrap
    const int block = t.count >> BlockShift;
    const int slot = t.count & (BlockPoints - 1);
    if (block < m_firstBlock) {
        // A trace fed less often than the others: its point falls where the
        // others have already dropped, and reads as a gap like them.
        ++t.count;
        ++m_revision;
        return;
    }
    if (slot == 0 && block - m_firstBlock == int(t.blocks.size())) {
        if (block - m_firstBlock >= m_blockLimit) dropBlocksBefore(block - m_blockLimit + 1);
        t.blocks.push_back(t.spare ? std::move(t.spare) : std::make_unique<float[]>(BlockPoints));
    }
    t.blocks[block - m_firstBlock][slot] = v;
    ++t.count;
    ++m_revision;
}

// Every trace drops the same blocks, so FirstKept() holds for all of them.
void InstrumentTraces::dropBlocksBefore(int block) {
    const int drop = block - m_firstBlock;
    if (drop <= 0) return;
    for (Trace &t : m_traces) {
        const int n = std::min(drop, int(t.blocks.size()));
        if (n > 0 && !t.spare) t.spare = std::move(t.blocks.front());
        t.blocks.erase(t.blocks.begin(), t.blocks.begin() + n);
    }
    m_firstBlock = block;
    m_firstKept = block << BlockShift;
}

void InstrumentTraces::emptyTraces() {
    for (Trace &t : m_traces) t = Trace{};
    m_firstBlock = 0;
    m_firstKept = 0;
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
    m_axisMin += offset;
    m_axisMax += offset;
    ++m_revision;
}

std::size_t InstrumentTraces::StorageBytes() const {
    std::size_t n = 0;
    for (const Trace &t : m_traces)
        n += (t.blocks.size() + (t.spare ? 1 : 0)) *
             (BlockPoints * sizeof(float) + sizeof(std::unique_ptr<float[]>));
    return n;
}

void InstrumentTraces::ScrollTo(qint64 minimum) {
    const qint64 width = m_axisMax - m_axisMin;
    m_axisMin = minimum;
    m_axisMax = minimum + width;
    ++m_revision;
}

void InstrumentTraces::resetSession() {
    emptyTraces();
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
    emptyTraces();
    m_axisMin = 0;
    m_axisMax = PageWidth;
    ++m_revision;
}
