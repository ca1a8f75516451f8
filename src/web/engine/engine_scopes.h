#pragma once
// The scope panels and the variables panel of the page: what the desktop's two
// scope windows and its debugger panel show, over the engine's simulator. A
// panel keeps only how it looks at the recording (zoom, roll, trigger,
// cursors, the chosen point); the recording is the simulator's.

#include "draw/trace_page.h"
#include "sim/debugger.h"
#include "sim/instrument_traces.h"
#include "sim/scope_readout.h"
#include "sim/scope_view.h"
#include "sim/trace_export.h"

#include <cstdint>
#include <string>
#include <vector>

enum class PartClass : std::uint8_t;

namespace web {

class Engine;

class ScopePanel {
public:
    enum Which { Oscilloscope = 0, AudioAnalyser = 1 };
    using Range = scope_readout::MeasureRange;

    ScopePanel(Engine &engine, int which);

    const char *caption() const;
    int bands() const { return m_bands; }
    // "A: PB1", ... after what each probe is wired to.
    std::vector<std::string> labels() const;
    // The instrument's part is on the canvas (a panel without it has nothing
    // to record, as the desktop hides the window of a deleted instrument).
    bool placed() const;

    // ---- the recording's buttons (运行, 停止, 清除) and state
    void startCapture();
    void stopCapture();
    void clearCapture();
    bool capturing() const;
    // Which of the three buttons may be pressed.
    InstrumentTraces::Buttons buttons() const;
    // "记录过长，最早的 N 点已丢弃" once the oldest points are gone, else "".
    std::string dropped() const;

    // ---- how the panel looks at it
    void setPageWidth(std::int64_t width);
    std::int64_t pageWidth() const { return m_view.pageWidth(); }
    void setRoll(bool on);
    bool roll() const { return m_view.follow() == ScopeView::Follow::Roll; }
    void showCursors(bool on);
    bool cursorsShown() const { return m_view.cursorsShown(); }
    std::int64_t cursor(int i) const { return m_view.cursor(i); }
    void setMeasureRange(Range r);
    Range measureRange() const { return m_range; }
    void setTrigger(const ScopeView::Trigger &t);
    const ScopeView::Trigger &trigger() const { return m_view.trigger(); }
    // The visible range and what scrolling may reach: [first, last] kept points.
    std::int64_t axisMinimum() const;
    std::int64_t axisMaximum() const;
    std::int64_t firstKept() const;
    std::int64_t pointCount() const;
    // While stopped: shows the page from `minimum`, held within the recording.
    void scrollTo(std::int64_t minimum);

    // Places the visible range as the desktop's window does at every look; a
    // number that changes whenever what the panel shows may have changed.
    std::uint64_t update();

    // ---- the chart for a panel's canvas of width x height CSS pixels
    const std::vector<std::uint32_t> &chart(int width, int height);
    // A press at (x, y) on that chart: takes a cursor within reach, else
    // chooses the point under it; a move drags the cursor taken.
    enum class Press { Nothing, Point, Cursor };
    Press pointerDown(int x, int y);
    bool pointerMove(int x);
    void pointerUp() { m_dragging = -1; }

    // ---- read-outs
    const std::string &readout() const { return m_readout; }
    // The editor line (from 1) that made the chosen point; 0 when none.
    int chosenLine() const { return m_chosenLine; }
    // A row of the measurement table per band, cells as the headers say.
    const std::vector<std::vector<std::string>> &measurements();

    // The recording as the desktop exports it.
    std::string exportRecording(ExportFormat format) const;

private:
    InstrumentTraces &traces() const;
    draw::ChartGeometry geometry() const;
    std::int64_t positionAt(int x) const;
    void cursorsChanged();

    Engine &m_engine;
    Which m_which;
    int m_bands;
    ScopeView m_view;
    Range m_range = Range::Page;
    int m_width = 1, m_height = 1;
    int m_dragging = -1;
    int m_markerBand = -1;
    std::int64_t m_marker = 0;
    std::string m_readout;
    int m_chosenLine = 0;
    std::uint64_t m_looks = 0;
    std::vector<std::string> m_labels;
    scope_readout::MeasureTable m_table;
    std::vector<std::uint32_t> m_chart;
};

// The variables panel's rows as the desktop shows them, without the letters
// the program never names that still hold 0.
std::vector<RegisterRow> variableRows(Engine &engine);

} // namespace web
