#include "sim/instrument_traces.h"

#include <algorithm>
#include <cstring>

InstrumentTraces::InstrumentTraces(int traceCount, int blockLimit)
    : m_traces(std::max(traceCount, 0)), m_blockLimit(std::max(blockLimit, 2)) {
    resetSession();
}

void InstrumentTraces::append(int trace, float v) {
    if (trace < 0 || trace >= traceCount()) return;
    if (m_breakDue) markBreak();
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
        t.blocks.push_back(
            t.spare ? std::move(t.spare)
                    : PointBlock(new float[BlockPoints], std::default_delete<float[]>()));
    }
    t.blocks[block - m_firstBlock].get()[slot] = v;
    ++t.count;
    ++m_revision;
    if (slot == BlockPoints - 1) shareIfConstant(t, block - m_firstBlock);
}

void InstrumentTraces::markBreak() {
    m_breakDue = false;
    m_breaks.push_back(pointCount(0));
    for (int i = 0; i < traceCount(); ++i) append(i, kGap);
    // The break may be what fills a page; it flips as a point of a tick would.
    const int count = pointCount(0);
    if (count >= PageWidth && count % PageWidth == 0) scrollTimeAxis(int(PageWidth));
}

namespace {
std::uint32_t bitsOf(const float *p) {
    std::uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}
} // namespace

// Compared bit for bit, so a block of gaps (NaN) is constant too.
void InstrumentTraces::shareIfConstant(Trace &t, int held) {
    const float *p = t.blocks[held].get();
    const std::uint32_t bits = bitsOf(p);
    for (int i = 1; i < BlockPoints; ++i)
        if (bitsOf(p + i) != bits) return;
    for (auto it = m_constantBlocks.begin(); it != m_constantBlocks.end();) {
        PointBlock shared = it->lock();
        if (!shared) {
            it = m_constantBlocks.erase(it);
            continue;
        }
        if (shared != t.blocks[held] && bitsOf(shared.get()) == bits) {
            if (!t.spare) t.spare = std::move(t.blocks[held]);
            t.blocks[held] = std::move(shared);
            return;
        }
        ++it;
    }
    // The first block of this value becomes the one the next ones share.
    m_constantBlocks.push_back(t.blocks[held]);
}

bool InstrumentTraces::isConstantBlock(const PointBlock &block) const {
    for (const std::weak_ptr<float> &w : m_constantBlocks)
        if (w.lock() == block) return true;
    return false;
}

// Every trace drops the same blocks, so firstKept() holds for all of them.
void InstrumentTraces::dropBlocksBefore(int block) {
    const int drop = block - m_firstBlock;
    if (drop <= 0) return;
    for (Trace &t : m_traces) {
        const int n = std::min(drop, int(t.blocks.size()));
        // A shared block is never written again, so only a block of its own
        // becomes the spare.
        if (n > 0 && !t.spare && !isConstantBlock(t.blocks.front()))
            t.spare = std::move(t.blocks.front());
        t.blocks.erase(t.blocks.begin(), t.blocks.begin() + n);
    }
    m_firstBlock = block;
    m_firstKept = block << BlockShift;
    m_breaks.erase(m_breaks.begin(),
                   std::lower_bound(m_breaks.begin(), m_breaks.end(), m_firstKept));
}

void InstrumentTraces::emptyTraces() {
    for (Trace &t : m_traces) t = Trace{};
    m_constantBlocks.clear();
    m_breaks.clear();
    m_countAtTick = 0;
    m_breakDue = false;
    m_firstBlock = 0;
    m_firstKept = 0;
}

void InstrumentTraces::appendSample(int trace, double value) {
    // A sample is never NaN on a real net; should one arrive it shows as a gap.
    append(trace, float(value));
}

void InstrumentTraces::appendGap(int trace) {
    append(trace, kGap);
}

int InstrumentTraces::pointCount(int trace) const {
    return trace >= 0 && trace < traceCount() ? m_traces[trace].count : 0;
}

void InstrumentTraces::scrollTimeAxis(int offset) {
    if (m_rangeHeld) return;
    m_axisMin += offset;
    m_axisMax += offset;
    ++m_revision;
}

void InstrumentTraces::recordLineSlow(ProgramLine line, int count) {
    // Points appended without a tick behind them (a test feeding the traces
    // directly) have no line.
    while (m_lines.count() < count - 1) m_lines.append(ProgramLine{});
    m_lines.append(line);
    m_lines.keepFrom(firstKept());
}

std::size_t InstrumentTraces::storageBytes() const {
    // A shared block counts once.
    std::vector<const float *> buffers;
    std::size_t slots = 0;
    for (const Trace &t : m_traces) {
        for (const PointBlock &b : t.blocks) buffers.push_back(b.get());
        if (t.spare) buffers.push_back(t.spare.get());
        slots += t.blocks.size() + (t.spare ? 1 : 0);
    }
    std::sort(buffers.begin(), buffers.end());
    const auto distinct = std::unique(buffers.begin(), buffers.end()) - buffers.begin();
    return std::size_t(distinct) * BlockPoints * sizeof(float) + slots * sizeof(PointBlock);
}

void InstrumentTraces::scrollTo(std::int64_t minimum) {
    const std::int64_t width = m_axisMax - m_axisMin;
    m_axisMin = minimum;
    m_axisMax = minimum + width;
    ++m_revision;
}

void InstrumentTraces::setVisibleRange(std::int64_t minimum, std::int64_t maximum) {
    m_axisMin = minimum;
    m_axisMax = std::max(maximum, minimum + 1);
    ++m_revision;
}

void InstrumentTraces::resetSession() {
    emptyTraces();
    m_lines.clear();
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
    const std::int64_t n = pointCount(0) / PageWidth * PageWidth;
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
    m_lines.clear();
    m_axisMin = 0;
    m_axisMax = PageWidth;
    ++m_revision;
}
