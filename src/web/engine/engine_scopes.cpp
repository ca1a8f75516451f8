/*
 * Runs the page's panel for one of the two instruments that record traces, and lists the registers
 * a program uses. The recording itself belongs to the simulator; the panel adds the view, two
 * cursors, a marked point, a readout and a table of measurements. chart() fixes the size that
 * later pointer calls are resolved against, so it must come before them. Changes to the panel's
 * look raise a counter that update() combines with the recording's revision, giving the page one
 * number to compare.
 */
#include "engine_scopes.h"

#include "circuit/catalog.h"
#include "engine.h"
#include "engine_fonts.h"
#include "sim/instrument_traces.h"
#include "sim/probe_labels.h"

#include <algorithm>
#include <cmath>

namespace web {

namespace {

// How near (in pixels) a press must come to a cursor to take it.
constexpr int CursorReach = 4;
// The chart's text: the interface face at 8 points, as the desktop's chart.
constexpr draw::Font ChartFont{draw::FontRole::Ui, 8, false};

// Anything other than AudioAnalyser means the oscilloscope, here, in classOf and in the
// constructor; the three must agree or a panel would show one instrument's traces under the
// other's name.
InstrumentTraces &tracesOf(Engine &engine, int which) {
    return which == ScopePanel::AudioAnalyser ? engine.sim().audioTraces()
                                              : engine.sim().scopeTraces();
}

PartClass classOf(int which) {
    return which == ScopePanel::AudioAnalyser ? PartClass::AudioAnalyser : PartClass::Oscilloscope;
}

} // namespace

// The number of bands is taken once from the traces and then serves as the bound for every loop
// and clamp over bands.
ScopePanel::ScopePanel(Engine &engine, int which)
    : m_engine(engine), m_which(which == AudioAnalyser ? AudioAnalyser : Oscilloscope),
      m_bands(tracesOf(engine, which).traceCount()), m_view(tracesOf(engine, which)),
      m_readout(scope_readout::ChooseHint) {}

InstrumentTraces &ScopePanel::traces() const {
    return tracesOf(m_engine, m_which);
}

const char *ScopePanel::caption() const {
    return m_which == AudioAnalyser ? scope_readout::AudioAnalyserCaption
                                    : scope_readout::OscilloscopeCaption;
}

// Worked out afresh from the circuit on each call, so rewiring shows at once. Callers index the
// result by band.
std::vector<std::string> ScopePanel::labels() const {
    const Circuit &c = m_engine.sim().circuit();
    return probeLabels(c, firstPartOf(c, classOf(m_which)), m_bands);
}

bool ScopePanel::placed() const {
    return firstPartOf(m_engine.sim().circuit(), classOf(m_which)) != nullptr;
}

void ScopePanel::startCapture() {
    traces().startCapture();
    m_view.started();
}

// The button state decides whether stopping is possible, so a call with no capture to stop does
// nothing.
void ScopePanel::stopCapture() {
    if (traces().buttons().stop) traces().stopCapture();
}

// Setting the page width to its present value makes the view apply it again to the emptied
// recording. The marker goes because the point it marked no longer exists.
void ScopePanel::clearCapture() {
    if (!traces().buttons().clear) return;
    traces().clearCapture();
    m_view.setPageWidth(m_view.pageWidth());
    m_markerBand = -1;
}

bool ScopePanel::capturing() const {
    return traces().capturing();
}

InstrumentTraces::Buttons ScopePanel::buttons() const {
    return traces().buttons();
}

// Points are numbered from the start of the recording, so the first kept number equals the count
// dropped: if 200 is the first kept, points 0 to 199 are gone.
std::string ScopePanel::dropped() const {
    const int first = traces().firstKept();
    return first > 0 ? "记录过长，最早的 " + std::to_string(first) + " 点已丢弃" : std::string();
}

void ScopePanel::setPageWidth(std::int64_t width) {
    m_view.setPageWidth(width);
    ++m_looks;
}

void ScopePanel::setRoll(bool on) {
    m_view.setFollow(on ? ScopeView::Follow::Roll : ScopeView::Follow::Pages);
    ++m_looks;
}

// Hiding the cursors changes the range only if it was Cursors; another range chosen meanwhile
// stays.
void ScopePanel::showCursors(bool on) {
    m_view.showCursors(on);
    // Cursors come out to measure what lies between them; put away, the
    // table goes back to the page.
    if (on != (m_range == Range::Cursors)) m_range = on ? Range::Cursors : Range::Page;
    cursorsChanged();
}

// A range between cursors makes no sense without them, so choosing it brings them out. Choosing
// another range leaves them shown.
void ScopePanel::setMeasureRange(Range r) {
    m_range = r;
    if (r == Range::Cursors && !m_view.cursorsShown()) m_view.showCursors(true);
    cursorsChanged();
}

// With four bands, trace 9 becomes 3. The level is tested for being finite first, because clamp
// would let a NaN through; such a level becomes 0.5.
void ScopePanel::setTrigger(const ScopeView::Trigger &t) {
    ScopeView::Trigger checked = t;
    checked.trace = std::clamp(t.trace, 0, m_bands - 1);
    checked.level = std::isfinite(t.level) ? std::clamp(t.level, 0.0, 1.0) : 0.5;
    m_view.setTrigger(checked);
    ++m_looks;
}

std::int64_t ScopePanel::axisMinimum() const {
    return traces().axisMinimum();
}

std::int64_t ScopePanel::axisMaximum() const {
    return traces().axisMaximum();
}

std::int64_t ScopePanel::firstKept() const {
    return traces().firstKept();
}

std::int64_t ScopePanel::pointCount() const {
    std::int64_t count = 0;
    for (int t = 0; t < m_bands; ++t) count = std::max<std::int64_t>(count, traces().pointCount(t));
    return count;
}

// Ignored during a capture. With a page of 1000 points, 5000 recorded and 200 the first kept, the
// start may lie from 200 to 4000. With only 600 recorded, the outer max raises the upper bound
// from -400 to 200, as clamp needs bounds in order.
void ScopePanel::scrollTo(std::int64_t minimum) {
    if (capturing()) return;
    InstrumentTraces &t = traces();
    const std::int64_t width = t.axisMaximum() - t.axisMinimum();
    const std::int64_t first = t.firstKept();
    const std::int64_t last = std::max(first, pointCount() - width);
    const std::int64_t to = std::clamp(minimum, first, last);
    if (to != t.axisMinimum()) t.scrollTo(to);
}

std::uint64_t ScopePanel::update() {
    m_view.update();
    // Rewiring a probe renames its band while nothing is recorded.
    std::vector<std::string> names = labels();
    if (names != m_labels) {
        m_labels = std::move(names);
        ++m_looks;
    }
    // Revision 3 with 5 look changes gives 12293; a change in either one alone gives a different
    // number, which tells the page to redraw.
    return traces().revision() * 4096 + m_looks;
}

// Uses the size of the last chart() call, so presses are matched to the picture on the screen.
draw::ChartGeometry ScopePanel::geometry() const {
    return draw::ChartGeometry::make(Rect(0, 0, m_width, m_height),
                                     draw::chartLabelHeight(ChartFont, metrics()), m_bands,
                                     double(axisMinimum()), double(axisMaximum()));
}

// The size must be stored before geometry() is used for the overlay, and is at least 40 each way.
// The returned list is a member that the next call overwrites.
const std::vector<std::uint32_t> &ScopePanel::chart(int width, int height) {
    m_width = std::max(40, width);
    m_height = std::max(40, height);
    draw::DrawList l;
    draw::drawChart(l, Rect(0, 0, m_width, m_height), traces(), m_bands, double(axisMinimum()),
                    double(axisMaximum()), ChartFont, metrics());
    draw::ChartOverlay overlay;
    overlay.labels = labels();
    overlay.cursorsShown = m_view.cursorsShown();
    overlay.cursor[0] = m_view.cursor(0);
    overlay.cursor[1] = m_view.cursor(1);
    overlay.markerBand = m_markerBand;
    overlay.marker = m_marker;
    draw::drawChartOverlay(l, geometry(), overlay, ChartFont, metrics());
    m_chart = l.encode();
    return m_chart;
}

// Rounds down to a whole point: with minimum 100 and 2 pixels per point, 5 pixels into the plot is
// 102.5, hence 102. Left of the plot the result falls below the minimum, as nothing is clamped
// here.
std::int64_t ScopePanel::positionAt(int x) const {
    const draw::ChartGeometry g = geometry();
    return std::int64_t(std::floor(g.minimum + double(x - g.plot.left()) / g.pixelsPerPoint()));
}

// Cursors are tried before bands, so one lying over a trace can still be grabbed; if both are
// within reach, cursor 0 wins.
ScopePanel::Press ScopePanel::pointerDown(int x, int y) {
    const draw::ChartGeometry g = geometry();
    if (m_view.cursorsShown())
        for (int i = 0; i < 2; ++i)
            if (std::abs(g.xFor(double(m_view.cursor(i))) - x) <= CursorReach) {
                m_dragging = i;
                return Press::Cursor;
            }
    int band = -1;
    for (int b = 0; b < g.bands; ++b)
        if (y >= g.bandTop(b) && y <= g.bandBottom(b)) band = b;
    if (band < 0) return Press::Nothing;
    const std::vector<std::string> names = labels();
    const scope_readout::ChosenPoint c = scope_readout::choosePoint(
        traces(), band, positionAt(x), x, [&g](std::int64_t p) { return g.xFor(double(p)); },
        names[std::size_t(band)], m_engine.tickSeconds());
    m_markerBand = band;
    m_marker = c.point;
    m_readout = c.text;
    // Rows count from 0 and the page's lines from 1, which leaves 0 free to mean that no line
    // belongs to the point.
    m_chosenLine = c.line.valid() ? c.line.row + 1 : 0;
    ++m_looks;
    return Press::Point;
}

// Movement within the same point returns false, sparing a new table and a redraw.
bool ScopePanel::pointerMove(int x) {
    if (m_dragging < 0) return false;
    const std::int64_t p = positionAt(x);
    if (p == m_view.cursor(m_dragging)) return false;
    m_view.setCursor(m_dragging, p);
    cursorsChanged();
    return true;
}

// The table depends on the cursors' positions, so it is invalidated on every change. When they are
// hidden, the readout keeps its last text.
void ScopePanel::cursorsChanged() {
    m_table.invalidate();
    if (m_view.cursorsShown())
        m_readout =
            scope_readout::cursors(m_view.cursor(0), m_view.cursor(1), m_engine.tickSeconds());
    ++m_looks;
}

const std::vector<std::vector<std::string>> &ScopePanel::measurements() {
    m_table.update(traces(), m_bands, m_range, m_view, m_engine.tickSeconds());
    return m_table.rows();
}

// All bands are exported, whatever part of the recording the chart shows.
std::string ScopePanel::exportRecording(ExportFormat format) const {
    ExportSource src;
    src.tickSeconds = m_engine.tickSeconds();
    src.lines = &traces();
    const std::vector<std::string> names = labels();
    for (int i = 0; i < m_bands; ++i) src.channels.push_back({&traces(), i, names[std::size_t(i)]});
    StringExportWriter out;
    writeRecording(out, format, src);
    return out.text;
}

// Rows are built for all registers, with their values before the step for comparison, and then
// those the program does not mention are removed.
std::vector<RegisterRow> variableRows(Engine &engine) {
    Simulator &sim = engine.sim();
    std::vector<RegisterRow> rows = registerRows(sim.regs(), sim.registersBeforeStep());
    const std::string listed = variablesIn(engine.program());
    std::erase_if(rows, [&listed](const RegisterRow &r) { return !rowListed(r, listed); });
    return rows;
}

} // namespace web
