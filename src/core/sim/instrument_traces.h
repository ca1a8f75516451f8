#pragma once
// What an instrument window records and shows, kept in the core so the window
// only displays: the Capturing flag, the traces (one point per tick), the visible
// range of the time axis and the Run, Stop and Clear buttons that change them.
//
// Points are floats with NaN standing for a gap, stored in fixed blocks: 4 bytes
// per point whatever the mix of samples and gaps, appends never move recorded
// points, and a block is allocated only once every BlockPoints ticks.
//
// A recording left running for a lesson must not eat the machine, so each trace
// keeps at most blockLimit() blocks: by default DefaultBlockLimit blocks of 4,096
// points, at least 3,600,385 of the newest points (a little over one hour at
// 1,000 ticks a second) in 13.75 MiB per trace. Once the limit is passed the
// oldest whole block goes and its memory takes the newest points, so a long
// run allocates nothing more. Positions keep counting from the start of the
// capture: a position stays the same point for as long as it is held, and
// pointCount() stays the number of points ever appended.
//
// Ticks that pass without points (the capture stopped, or no instrument part
// placed) leave a hole in time that the positions do not show. The first point
// after such a hole is preceded by one point without a value on every trace, a
// break: the plot's line stops there, no measurement takes an edge across it,
// and exports show it as they show any gap. breaks() names those positions.
//
// A filled block whose points are all the same (an open probe, a steady line)
// is shared with every other such block of the same value, in any trace: an
// hour of a steady probe then costs one block, not 880.

#include "circuit/instrument_sink.h"
#include "sim/line_history.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

class InstrumentTraces final : public InstrumentSink {
public:
    // BlockPoints floats; shared_ptr<float[]> would say so, but the browser
    // build's standard library cannot make a weak_ptr of an array type.
    using PointBlock = std::shared_ptr<float>;
    static constexpr int BlockShift = 12;
    static constexpr int BlockPoints = 1 << BlockShift;
    static constexpr std::int64_t PageWidth = 100;

    // Enabled state of runButton, stopButton, clearButton.
    struct Buttons {
        bool run = true;
        bool stop = false;
        bool clear = false;
        bool operator==(const Buttons &) const = default;
    };

    // One hour at 1,000 ticks a second, rounded up to whole blocks, plus the
    // block being filled.
    static constexpr int DefaultBlockLimit = (3'600'000 + BlockPoints - 1) / BlockPoints + 1;

    explicit InstrumentTraces(int traceCount, int blockLimit = DefaultBlockLimit);

    // ---- hand-over from the instrument parts' steps
    bool capturing() const override { return m_capturing; }
    int traceCount() const override { return int(m_traces.size()); }
    void appendSample(int trace, double value) override;
    void appendGap(int trace) override;
    int pointCount(int trace) const override;
    void scrollTimeAxis(int offset) override;

    // ---- the recorded points; a point outside the trace reads as a gap
    float at(int trace, int index) const {
        if (trace < 0 || trace >= traceCount()) return kGap;
        const Trace &t = m_traces[trace];
        if (index < m_firstKept || index >= t.count) return kGap;
        return t.blocks[(index >> BlockShift) - m_firstBlock].get()[index & (BlockPoints - 1)];
    }
    static bool isGap(float v) { return std::isnan(v); }
    // The recorded points of one storage block (BlockPoints positions from
    // block << BlockShift), so a reader walking long runs pays one lookup per
    // block instead of one per point; empty past the end and for a dropped block.
    std::span<const float> blockAt(int trace, int block) const {
        if (trace < 0 || trace >= traceCount() || block < m_firstBlock) return {};
        const Trace &t = m_traces[trace];
        const int held = block - m_firstBlock;
        if (held >= int(t.blocks.size())) return {};
        const int first = block << BlockShift;
        return {t.blocks[held].get(), std::size_t(std::min(BlockPoints, t.count - first))};
    }
    // Calls f(position, begin, end) for the stored points within [a, b) from the
    // first kept position on, one call per storage block.
    template <typename F> void forEachSpan(int trace, std::int64_t a, std::int64_t b, F &&f) const {
        a = std::max<std::int64_t>(a, firstKept());
        b = std::min<std::int64_t>(b, pointCount(trace));
        while (a < b) {
            const int block = int(a >> BlockShift);
            const std::span<const float> points = blockAt(trace, block);
            const std::int64_t base = std::int64_t(block) << BlockShift;
            const std::int64_t end = std::min<std::int64_t>(b, base + std::int64_t(points.size()));
            if (end <= a) break;
            f(a, points.data() + (a - base), points.data() + (end - base));
            a = end;
        }
    }
    // The first position still held (0 until the limit is first passed, then
    // always the start of a block, the same for every trace). Anything before
    // it reads as a gap.
    int firstKept() const { return m_firstKept; }
    int blockLimit() const { return m_blockLimit; }
    // Tests bound a recording to a few blocks so passing the limit stays fast;
    // a lower limit takes effect when the next block starts. at least 2.
    void setBlockLimit(int blocks) { m_blockLimit = std::max(blocks, 2); }
    // ---- which program line ran at each recorded tick
    // Called once at the end of every tick: records the line for the point the
    // tick appended, if it appended one; positions follow the traces' and the
    // line history lets go of what the traces let go of.
    void recordLine(ProgramLine line) {
        const int count = pointCount(0);
        if (count == m_countAtTick && count > 0) m_breakDue = true;
        m_countAtTick = count;
        if (m_lines.count() >= count) return;
        recordLineSlow(line, count);
    }
    // The positions of the breaks still kept, in order.
    const std::vector<int> &breaks() const { return m_breaks; }
    bool isBreak(std::int64_t position) const {
        return std::binary_search(m_breaks.begin(), m_breaks.end(), position);
    }
    ProgramLine lineAt(int index) const {
        return index >= firstKept() ? m_lines.at(index) : ProgramLine{};
    }
    const LineHistory &lines() const { return m_lines; }
    // Bytes held for the points of every trace, block slack included.
    std::size_t storageBytes() const;

    // ---- the visible range of the time axis, in point positions
    std::int64_t axisMinimum() const { return m_axisMin; }
    std::int64_t axisMaximum() const { return m_axisMax; }
    // The scroll bar moves the range, keeping its width.
    void scrollTo(std::int64_t minimum);
    // A window that zooms, rolls or triggers places the range itself; while
    // it holds the range the parts' page flips leave it alone.
    void setVisibleRange(std::int64_t minimum, std::int64_t maximum);
    void setRangeHeld(bool held) { m_rangeHeld = held; }

    // ---- the window's buttons
    const Buttons &buttons() const { return m_buttons; }
    void resetSession();
    void startCapture();
    void stopCapture();
    void clearCapture();

    // Bumped on every change a window would show (points, range, buttons).
    std::uint64_t revision() const { return m_revision; }

private:
    static constexpr float kGap = std::numeric_limits<float>::quiet_NaN();
    struct Trace {
        // blocks[i] holds the points of block m_firstBlock + i. A filled block
        // may be one of m_constantBlocks, and is then never written again.
        std::vector<PointBlock> blocks;
        // A dropped block's memory, kept for the next block this trace starts.
        PointBlock spare;
        int count = 0;
    };
    void append(int trace, float v);
    void markBreak();
    void dropBlocksBefore(int block);
    void shareIfConstant(Trace &t, int held);
    bool isConstantBlock(const PointBlock &block) const;
    void emptyTraces();

    void recordLineSlow(ProgramLine line, int count);

    std::vector<Trace> m_traces;
    std::vector<int> m_breaks;
    // Trace 0's point count at the end of the last tick, and whether a tick
    // since has added nothing.
    int m_countAtTick = 0;
    bool m_breakDue = false;
    LineHistory m_lines;
    int m_blockLimit;
    int m_firstBlock = 0;
    int m_firstKept = 0;
    // One block per value that filled a whole block, held while a trace uses it.
    std::vector<std::weak_ptr<float>> m_constantBlocks;
    bool m_capturing = false;
    std::int64_t m_axisMin = 0;
    std::int64_t m_axisMax = PageWidth;
    bool m_rangeHeld = false;
    Buttons m_buttons;
    std::uint64_t m_revision = 0;
};
