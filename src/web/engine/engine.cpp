/*
 * Runs a simulated circuit for a browser page, which passes in pointer events, keys and elapsed
 * time and takes back draw lists, JSON and document text. A pointer event becomes a CanvasMouse
 * for m_interaction, which calls back the on... methods here; these hand the circuit work to
 * m_editing and leave answers in m_refusal, m_doubleClick and m_scopeAsked. m_history is opened
 * before a change and closed after it, so a press and its release form one undo step. Time enters
 * through advance, which turns milliseconds into whole session steps, and frame compares the
 * picture with the last one to send little or nothing.
 */
#include "engine.h"

#include "engine_fonts.h"

#include "canvas/input.h"
#include "circuit/part_descriptions.h"
#include "document/dps_reader.h"
#include "draw/canvas_drawing.h"
#include "draw/canvas_frame.h"
#include "editor/false_contacts.h"
#include "editor/pin_probe.h"
#include "editor/placement.h"
#include "editor/refusal_texts.h"
#include "node_runner_host.h"
#include "runner.h"
#include "runner_report.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace web {

namespace {

// Simulated length of one step, given to the session at construction: 1000 ticks make one
// simulated second.
constexpr double TickSeconds = 0.001;
// A stalled tab owes at most this much; the rest is forgiven, as the desktop's
// frame clock forgives a stall rather than run it off in one burst.
constexpr double MaxCatchUpMs = 200;
// Pixels within which a wire counts as hit at 100%: the desktop's figure for a
// 1280-pixel-wide screen.
constexpr int BaseLineTolerance = 5;
// A fingertip covers more than a mouse pointer's hot spot.
constexpr int FingerLineTolerance = 12;

// Takes the DOM's numbering, where 1 is the middle button and 2 the right. pointerMove passes -1,
// which falls to None because a move has no button of its own.
MouseButtons buttonOf(int domButton) {
    switch (domButton) {
    case 0: return Button::Left;
    case 1: return Button::Middle;
    case 2: return Button::Right;
    default: return Button::None;
    }
}

// The page sends its own Page... bits, so they are translated one by one rather than cast.
KeyModifiers modifiersOf(int page) {
    KeyModifiers m = Modifier::None;
    if (page & PageShift) m |= Modifier::Shift;
    if (page & PageControl) m |= Modifier::Control;
    if (page & PageAlt) m |= Modifier::Alt;
    if (page & PageMeta) m |= Modifier::Meta;
    return m;
}

// Returns 0 for a name outside the table, and key() then leaves the event to the page. The DOM
// reports the letter as typed, so both cases of A are listed.
int keyOf(const std::string &domKey) {
    static const std::pair<const char *, int> keys[] = {
        {"Delete", Key::Delete},
        {"Home", Key::Home},
        {"End", Key::End},
        {"ArrowLeft", Key::Left},
        {"ArrowUp", Key::Up},
        {"ArrowRight", Key::Right},
        {"ArrowDown", Key::Down},
        {"PageUp", Key::PageUp},
        {"PageDown", Key::PageDown},
        {"a", Key::A},
        {"A", Key::A},
    };
    for (const auto &[name, code] : keys)
        if (domKey == name) return code;
    return 0;
}

// Reduces severity to one flag, true for an error and false for anything else, and formats the
// text here so that the page needs no knowledge of finding kinds.
std::vector<EngineFinding> pageFindings(const std::vector<ProgramFinding> &findings) {
    std::vector<EngineFinding> out;
    out.reserve(findings.size());
    for (const ProgramFinding &f : findings)
        out.push_back({f.editorLine, f.severity == FindingSeverity::Error, formatFinding(f)});
    return out;
}

// The runner reading the engine's own circuit and program instead of files.
class MemoryHost final : public RunnerHost {
public:
    MemoryHost(std::string circuit, std::vector<std::string> program)
        : m_circuit(std::move(circuit)), m_program(std::move(program)) {}
    // Any path but the circuit's reads as empty and still succeeds. That is enough for the
    // program, because decodeProgram ignores the bytes it is given and answers with the stored
    // lines.
    bool readFile(const std::string &path, std::string *bytes, std::string *) override {
        *bytes = path == CircuitName ? m_circuit : std::string();
        return true;
    }
    std::vector<std::string> decodeProgram(const std::string &) override { return m_program; }
    bool writeOutput(const std::string &, const std::string &, std::string *error) override {
        *error = "no files in the page";
        return false;
    }
    bool renderAudio(const RunnerSoundEvents &, const std::string &, std::string *error) override {
        *error = "no files in the page";
        return false;
    }
    // The same table the live session is built with, so both runs see equal clip lengths.
    std::int64_t clipLengthMs(const std::string &name) override { return clipTableLengthMs(name); }
    std::optional<std::string> voiceFile(int) override { return std::nullopt; }

    static constexpr const char *CircuitName = "circuit.dps";
    static constexpr const char *ProgramName = "program.txt";

private:
    std::string m_circuit;
    std::vector<std::string> m_program;
};

} // namespace

// Sizes are kept at 1 or more, so m_width - 1 and m_height - 1 stay valid pixel positions. m_sound
// is built from *m_session, so m_session must be declared ahead of it in the class.
Engine::Engine(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_session(std::make_unique<HeadlessSession>(TickSeconds, ClockTime(12, 0, 0),
                                                  clipTableLengthMs, VoiceFileLookup{})),
      m_sound(std::make_unique<SoundFeed>(*m_session)) {
    Simulator &s = sim();
    // The page lists the findings on its own; the pane keeps what the program prints.
    s.setFindingsInPane(false);
    // Appending and clearing both raise the revision, so a pane that was cleared and refilled to
    // the same number of lines still shows a new number. The callbacks capture this, which ties
    // them to the engine's address.
    s.messages().onAppend = [this](const std::string &) { ++m_messagesRevision; };
    s.messages().onClear = [this] { ++m_messagesRevision; };
    Canvas &canvas = s.canvas();
    canvas.resizeHandles = false;
    canvas.options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
    canvas.setRepaintListener(this);
    m_interaction = std::make_unique<CanvasInteraction>(canvas);
    m_editing = std::make_unique<Editing>(s.circuit());
    m_history = std::make_unique<EditHistory>(s.circuit());
    m_interaction->setListener(this);
    m_lineReach = BaseLineTolerance;
    m_interaction->lineTolerance = BaseLineTolerance;
    m_interaction->pinAt = [this](Point client) { return m_editing->pinAtPoint(client); };
    // The circuit is looked up when the check runs, not when the callback is set, so it is judged
    // as it stands at the drop.
    m_interaction->dropMisleads = [this](const std::vector<CanvasObject *> &moving,
                                         const Wire *reshaped) {
        return falseContactsOf(sim().circuit(), moving, reshaped);
    };
}

Engine::~Engine() {
    // This body runs before the members are destroyed. Clearing both listeners first keeps the
    // interaction and the canvas from calling into an engine that is partly gone.
    m_interaction->setListener(nullptr);
    sim().canvas().setRepaintListener(nullptr);
}

void Engine::resize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

// ------------------------------------------------------------------ the view

void Engine::zoomAt(double zoom, int x, int y) {
    Canvas &canvas = sim().canvas();
    // A zoom that is not finite counts as 1.0, because clamping NaN would give NaN back and spoil
    // the scroll arithmetic below.
    const double z = std::clamp(std::isfinite(zoom) ? zoom : 1.0, MinZoom, MaxZoom);
    const double old = canvas.zoom();
    if (z == old) return;
    // A drag's start point is in client pixels of the old zoom.
    if (m_interaction->drag() != CanvasInteraction::DragNone) m_interaction->abortDrag();
    const Point scroll = canvas.scrollOffset();
    // The diagram point under (x, y) is held still. At zoom 1 with scroll 50 and x 100 it is 150;
    // at zoom 2 the new scroll is 150 * 2 - 100 = 200, which puts 150 under pixel 100 again. The
    // scroll must be read before the zoom changes, and scrollTo must come after, as its limits
    // depend on the new zoom.
    const double underX = (x + scroll.x()) / old, underY = (y + scroll.y()) / old;
    canvas.setZoom(z);
    applyLineReach();
    scrollTo(int(std::lround(underX * z - x)), int(std::lround(underY * z - y)));
}

void Engine::setCoarsePointer(bool coarse) {
    m_lineReach = coarse ? FingerLineTolerance : BaseLineTolerance;
    applyLineReach();
}

void Engine::applyLineReach() {
    // The reach is wanted in screen pixels but the tolerance is in diagram units, so it shrinks as
    // the zoom grows: 12 becomes 6 at 200% and 24 at 50%. It stays at least 1 so that thin wires
    // can still be hit. It must be recomputed whenever the zoom or the pointer kind changes.
    m_interaction->lineTolerance =
        std::max(1, int(std::lround(m_lineReach / sim().canvas().zoom())));
}

Size Engine::zoomedExtent() const {
    const Canvas &canvas = m_session->simulator().canvas();
    const Rect extent = canvas.diagramExtent();
    // Rounded up so that a partly covered last pixel can still be scrolled to: 1001 units at 50%
    // give 501 pixels.
    return Size(int(std::ceil(extent.width() * canvas.zoom())),
                int(std::ceil(extent.height() * canvas.zoom())));
}

void Engine::scrollTo(int x, int y) {
    const Size extent = zoomedExtent();
    // An extent of 2000 in a window of 800 allows 0 to 1200. A diagram smaller than the window
    // would give a negative limit, so the inner max pins it to 0.
    sim().canvas().setScrollOffset(
        Point(std::clamp(x, 0, std::max(0, extent.width() - m_width)),
              std::clamp(y, 0, std::max(0, extent.height() - m_height))));
}

// ------------------------------------------------------------------ palette

bool Engine::slotPlaced(int slot) const {
    // The range is tested before the slot is looked up, so any number from the page may be asked
    // about.
    return slot >= 0 && slot < PaletteSlotCount && m_session->simulator().circuit().slot(slot);
}

bool Engine::paletteClick(int slot) {
    // Refused during a drag, whose press has already opened the history. Unlike paletteDrop, a
    // filled slot is not turned away here; paletteItemClick decides what the click means.
    if (slot < 0 || slot >= PaletteSlotCount ||
        m_interaction->drag() != CanvasInteraction::DragNone)
        return false;
    Circuit &c = sim().circuit();
    m_history->begin();
    Part *part = c.paletteItemClick(slot);
    if (part) {
        const Canvas &canvas = c.canvas();
        // The visible window in diagram units, handed over as the area to find a free place in.
        // The far corner is the last pixel inside, hence the minus 1.
        const Point tl = canvas.clientToCanvas(Point(0, 0));
        const Point br = canvas.clientToCanvas(Point(m_width - 1, m_height - 1));
        placeWhereFree(c, part, Rect(tl, br));
    }
    // Reached with or without a part, so that begin() is matched on both paths.
    m_history->end();
    return part != nullptr;
}

bool Engine::paletteDrop(int slot, int x, int y) {
    if (slot < 0 || slot >= PaletteSlotCount ||
        m_interaction->drag() != CanvasInteraction::DragNone || slotPlaced(slot))
        return false;
    Circuit &c = sim().circuit();
    // Lives until the return, so creating the part and placing it fall in the same step.
    const EditHistory::Scope edit(*m_history);
    Part *part = c.paletteItemClick(slot);
    if (part) placeCentredAt(c, part, c.canvas().clientToCanvas(Point(x, y)));
    return part != nullptr;
}

// ---------------------------------------------------------- pointer and keys

CanvasMouse Engine::mouse(int x, int y, int button, int buttons, int modifiers) const {
    CanvasMouse m;
    m.pos = Point(x, y);
    m.button = buttonOf(button);
    // The page's button bits are taken over unchanged, so they must agree with Button's values;
    // the mask drops further buttons such as back and forward.
    m.buttons = MouseButtons(buttons) & (Button::Left | Button::Right | Button::Middle);
    m.modifiers = modifiersOf(modifiers);
    m.insideClient = x >= 0 && y >= 0 && x < m_width && y < m_height;
    return m;
}

void Engine::pointerDown(int x, int y, int button, int buttons, int modifiers) {
    m_refusal.clear();
    m_pointer = Point(x, y);
    // The double-click's release may never have come: its dialog took it.
    m_doublePress = false;
    // Left open on purpose: pointerUp closes it, so everything between press and release is undone
    // together.
    m_history->begin();
    m_interaction->press(mouse(x, y, button, buttons, modifiers));
}

void Engine::pointerMove(int x, int y, int buttons, int modifiers) {
    m_pointer = Point(x, y);
    m_interaction->move(mouse(x, y, -1, buttons, modifiers));
}

void Engine::pointerUp(int x, int y, int button, int buttons, int modifiers) {
    m_pointer = Point(x, y);
    m_interaction->release(mouse(x, y, button, buttons, modifiers));
    m_history->end();
}

Engine::DoubleClickAnswer Engine::doubleClick(int x, int y, int modifiers) {
    m_refusal.clear();
    m_doubleClick = DoubleClickAnswer::Nothing;
    // Also closed by pointerUp, when the release arrives. The press below calls onDoubleClick
    // before it returns, and that fills m_doubleClick, so the reset to Nothing has to come first.
    m_history->begin();
    CanvasMouse m = mouse(x, y, 0, Button::Left, modifiers);
    m.doubleClick = true;
    m_interaction->press(m);
    // A double-click that asks a question opens no panel and toggles no
    // switch, not even at its release: the desktop's dialog takes that
    // release from the canvas.
    if (m_doubleClick != DoubleClickAnswer::Nothing) {
        m_scopeAsked = -1;
        m_doublePress = true;
    }
    return m_doubleClick;
}

void Engine::applyWireStyle(int style, bool remove) {
    Wire *wire = nullptr;
    Part *part = nullptr;
    // The page answers some time after the double-click, so the target is asked for again; if it
    // is no longer a wire, nothing is changed.
    if (m_editing->doubleClickTarget(&wire, &part) != Editing::DoubleClick::WireStyle) return;
    m_history->begin();
    m_editing->applyWireDialog(
        wire, remove ? Editing::WireDialogAnswer::Delete : Editing::WireDialogAnswer::Restyle,
        style);
    m_history->end();
}

int Engine::wireStyleChoice() const {
    Wire *wire = nullptr;
    Part *part = nullptr;
    // No wire to ask about gives -1, which the page can tell from a choice.
    if (m_editing->doubleClickTarget(&wire, &part) != Editing::DoubleClick::WireStyle) return -1;
    return Editing::radioForStyle(wire->style());
}

bool Engine::key(const std::string &domKey, int modifiers) {
    if (domKey == "Escape") {
        // Gives up a wire whose first pin is waiting.
        if (m_editing->pendingCount() == 0) return false;
        m_editing->forgetPendingPins();
        return true;
    }
    const int code = keyOf(domKey);
    if (!code) return false;
    m_history->begin();
    const bool used = m_interaction->keyDown(code, modifiersOf(modifiers));
    // A held arrow key moving the same parts is one step.
    m_history->end(code);
    return used;
}

void Engine::onObjectClick(CanvasObject *item) {
    // Set by a double-click that asked a question; its release must not act as a click on the
    // object as well.
    if (m_doublePress) return;
    const PendingWindow w = m_editing->objectClick(item, m_pointer);
    if (w != WindowNone) m_scopeAsked = w == WindowOscilloscope ? 0 : 1;
}

int Engine::takeScopeAsked() {
    const int asked = m_scopeAsked;
    // Reading clears the request, so it is handed out once: 0 for the oscilloscope, 1 for the
    // other window, -1 for none.
    m_scopeAsked = -1;
    return asked;
}

void Engine::onMouseDown(const CanvasMouse &m) {
    // Clicks with Shift, Alt or Control are kept from wiring, and onMouseUp applies the same test.
    // Meta is not in the mask and passes.
    if (m.button != Button::Left ||
        (m.modifiers & (Modifier::Shift | Modifier::Alt | Modifier::Control)))
        return;
    const HitResult &hit = m_interaction->hitTestAt(m.pos);
    m_editing->mouseDown(m.pos, hit.object, hit.code);
}

void Engine::onMouseUp(const CanvasMouse &m) {
    if (m.button != Button::Left ||
        (m.modifiers & (Modifier::Shift | Modifier::Alt | Modifier::Control)))
        return;
    // A false answer means the wire was refused. The text stays in m_refusal until the next press
    // or double-click clears it.
    if (!m_editing->mouseUp(m.pos, m_interaction->objectAtPoint(m.pos.x(), m.pos.y())))
        m_refusal = refusal::WireText;
}

void Engine::onDoubleClick() {
    Wire *wire = nullptr;
    Part *part = nullptr;
    switch (m_editing->doubleClickTarget(&wire, &part)) {
    case Editing::DoubleClick::WireStyle: m_doubleClick = DoubleClickAnswer::WireStyle; break;
    case Editing::DoubleClick::DeletePart: m_doubleClick = DoubleClickAnswer::DeletePart; break;
    case Editing::DoubleClick::Nothing: m_doubleClick = DoubleClickAnswer::Nothing; break;
    }
}

void Engine::onMoveRefused(Point) {
    m_refusal =
        anyPinOnPin(m_interaction->lastRefusal()) ? refusal::PinOnPinText : refusal::MoveText;
}

// ------------------------------------------------------------------ editing

bool Engine::undo() {
    // The drag test comes first, so the history does not step while a drag holds on to objects.
    if (m_interaction->drag() != CanvasInteraction::DragNone || !m_history->undo()) return false;
    afterHistoryStep();
    return true;
}

bool Engine::redo() {
    if (m_interaction->drag() != CanvasInteraction::DragNone || !m_history->redo()) return false;
    afterHistoryStep();
    return true;
}

void Engine::afterHistoryStep() {
    // A pin waiting for its second end may be gone or elsewhere now.
    m_editing->forgetPendingPins();
}

std::string Engine::hoverText(int x, int y) {
    Circuit &circuit = sim().circuit();
    // Pins are tried before bodies, so a pin lying over a part gives its own text. Where neither
    // is found the text is empty.
    if (CanvasObject *pin = m_editing->pinAtPoint(Point(x, y))) return describePin(circuit, pin);
    const CanvasObject *o = m_interaction->objectAtPoint(x, y);
    const Part *part = o ? circuit.partOfBody(o) : nullptr;
    return part ? partToolTip(circuit, part) : std::string();
}

std::string Engine::deleteQuestion() const {
    const DeletableSelection chosen = deletableSelection(m_session->simulator().circuit());
    return chosen.empty() ? std::string() : chosen.questionTitle();
}

void Engine::deleteSelection() {
    if (m_interaction->drag() != CanvasInteraction::DragNone) return;
    // Worked out afresh instead of being kept from deleteQuestion, since the selection may have
    // changed while the question was open.
    const DeletableSelection chosen = deletableSelection(sim().circuit());
    if (chosen.empty()) return;
    Canvas &canvas = sim().canvas();
    m_history->begin();
    // The list was made before the first removal, so each wire is checked to be still on the
    // canvas. All wires are dealt with before a part is deleted, so no wire pointer is used after
    // deletePart.
    for (Wire *w : chosen.wires)
        if (canvas.contains(w)) canvas.removeConnection(w);
    for (Part *p : chosen.parts) m_editing->deletePart(p);
    m_history->end();
}

// ---------------------------------------------------------- program and run

std::vector<EngineFinding> Engine::checkProgram() const {
    // The leading :: picks the free function; without it the name would find this method. The
    // second argument tells the check whether the circuit has an mcu.
    return pageFindings(
        ::checkProgram(m_program, m_session->simulator().circuit().mcu() != nullptr));
}

std::vector<EngineFinding> Engine::run() {
    Simulator &s = sim();
    s.run(m_program);
    return pageFindings(s.findings());
}

void Engine::setBreakpoints(const std::vector<int> &lines) {
    sim().setBreakpoints(std::set<int>(lines.begin(), lines.end()));
}

std::vector<std::string> Engine::messages() const {
    return m_session->simulator().messages().lines();
}

// --------------------------------------------------------------------- time

void Engine::setTimeOfDay(int hour, int minute, int second) {
    // Out-of-range values are pulled to the nearest limit, not carried over: 25:61:-3 becomes
    // 23:59:00.
    m_session->setTimeOfDay(
        ClockTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), std::clamp(second, 0, 59)));
}

void Engine::tick(int n) {
    // The count runs on across calls, so the session gets rising numbers starting at 1. Zero or a
    // negative n does nothing.
    for (int i = 0; i < n; ++i) m_session->step(++m_ticks);
}

int Engine::advance(double ms) {
    // A canvas drag holds the circuit still, as the desktop's does.
    if (m_dragging || !(ms > 0)) return 0;
    // Fractions of a tick are carried over so that short frames lose no time. At a rate of 1000,
    // 16.7 ms owes 16.7 ticks: 16 run and 0.7 stays; the next 16.7 ms makes 17.4, so 17 run. The
    // test above is written as !(ms > 0) so that NaN is turned away too.
    m_owedTicks += std::min(ms, MaxCatchUpMs) * m_tickRate / 1000.0;
    const int due = int(m_owedTicks);
    m_owedTicks -= due;
    tick(due);
    return due;
}

// ------------------------------------------------------------------ drawing

void Engine::buildFrame(draw::DrawList &l, const Rect &area, std::vector<DrawnPart> *parts) {
    // Works in two ways. Without a parts list it draws everything; with one, the part pictures are
    // left out of the list and collected with their client rectangles, so that findDamage can
    // compare them apart from the rest.
    Canvas &canvas = sim().canvas();
    Circuit &circuit = sim().circuit();
    const Point scroll = canvas.scrollOffset();
    const double z = canvas.zoom();
    draw::CanvasFrame frame;
    frame.clientArea = area;
    draw::composeCanvas(l, canvas, frame, [&](draw::DrawList &to, CanvasObject &o, const Rect &r) {
        Part *part = circuit.partOfBody(&o);
        if (!part) return;
        if (parts) {
            // Every pixel the units touch, and a pixel more for smoothed edges
            // when zoomed, as the window's repaint of a part reaches.
            const Point tl = canvas.canvasToClient(r.topLeft());
            // One past the last unit, so the last one is covered at any zoom. Unscrolled at 100%,
            // a body from 10 to 49 gives 10 to 50, and 9 to 51 after the reach.
            const Point br = canvas.canvasToClient(Point(r.right() + 1, r.bottom() + 1));
            const int reach = z == 1.0 ? 1 : 2;
            parts->push_back({part, Rect(tl, br).adjusted(-reach, -reach, reach, reach),
                              m_pictures.of(*part, metrics())});
            return;
        }
        // A picture is laid out from its part's own top left corner. The save and restore keep the
        // scroll, zoom and offset of one part from reaching the next.
        to.save();
        draw::toCanvasUnits(to, scroll, z);
        to.translate(r.x(), r.y());
        to.append(m_pictures.of(*part, metrics()));
        to.restore();
        // Belongs to drawing passes: a collecting pass has already returned above.
        if (part->kind == PartClass::Potentiometer)
            circuit.updateWiperFromKnob(static_cast<Potentiometer *>(part));
    });
    draw::drawDragFeedback(l, m_interaction->feedback(), scroll, z);

    if (m_editing->pendingCount() > 0) {
        const CanvasObject *pin = m_editing->pendingPin(0);
        draw::drawPendingPin(l, canvas.canvasToClient(Point(pin->left(), pin->top())));
    }
}

// Returns null when nothing changed. Otherwise the pointer leads into m_frame or m_paint, which a
// later call overwrites, so the words must be used before then.
const std::vector<std::uint32_t> *Engine::frame(bool force) {
    if (m_textGeneration != textMeasureGeneration()) {
        // The page measured its fonts: every picture is laid out again.
        m_textGeneration = textMeasureGeneration();
        m_pictures.clear();
    }
    draw::DrawList l;
    buildFrame(l, clientArea());
    std::vector<std::uint32_t> words = l.encode();
    // Comparing whole lists rather than trusting repaint requests: a list for a
    // few dozen parts is built in microseconds, and no change can be missed.
    if (!force && m_serial > 0 && words == m_frame) return nullptr;
    findDamage(force || m_serial == 0);
    // The full list is kept even when a smaller one is sent, because the next call compares
    // against the whole canvas.
    m_frame = std::move(words);
    ++m_serial;
    if (m_damage.empty()) return &m_frame;
    // Only what meets the damage: the page then replays a handful of
    // commands rather than the whole canvas's.
    Rect area;
    // One rectangle around all damage: two changed parts in opposite corners cause nearly
    // everything to be replayed, but the result is still right.
    for (const Rect &r : m_damage) area = area.united(r);
    draw::DrawList paint;
    buildFrame(paint, area);
    m_paint = paint.encode();
    return &m_paint;
}

void Engine::findDamage(bool whole) {
    // A running program mostly changes a few parts' pictures (an LED, a
    // display) and nothing else; a browser then only rasterises their
    // rectangles. Anything else that changed paints the whole canvas again.
    draw::DrawList scenery;
    std::vector<DrawnPart> parts;
    buildFrame(scenery, clientArea(), &parts);
    std::vector<std::uint32_t> words = scenery.encode();
    m_damage.clear();
    // Drag feedback and the pending pin are part of the scenery, so a change in them repaints
    // everything. Equal sizes also make it valid to index m_drawnParts in the loop.
    bool same = !whole && words == m_scenery && parts.size() == m_drawnParts.size();
    for (std::size_t i = 0; same && i < parts.size(); ++i) {
        const DrawnPart &was = m_drawnParts[i], &now = parts[i];
        // The old part pointer is compared but not followed, as that part may have been deleted
        // since the last frame. A part that moved needs its old place repainted too, so it counts
        // as a change of the whole.
        if (was.part != now.part || was.client != now.client) {
            same = false;
        } else if (was.picture.words() != now.picture.words() ||
                   was.picture.strings() != now.picture.strings()) {
            m_damage.push_back(now.client.intersected(clientArea()));
        }
    }
    // Something besides the pictures changed, or the lists differ where no
    // picture did: the whole canvas, to be sure.
    if (!same) m_damage.clear();
    // Stored even when the whole canvas was asked for, so the next call has something to compare
    // with. An empty m_damage tells frame to send the full list.
    m_scenery = std::move(words);
    m_drawnParts = std::move(parts);
}

// -------------------------------------------------------------------- state

std::string Engine::partsJson() {
    JsonValue parts = JsonValue::array();
    Circuit &c = sim().circuit();
    for (int i = 0; i < c.partCount(); ++i) {
        Part *p = c.partAt(i);
        // The body's rectangle goes out as it is, without scroll or zoom, while the pins below are
        // converted to window pixels; the two must not be mixed.
        const Rect r = c.parts()[i].body->boundsRect();
        JsonValue j = JsonValue::object();
        j["index"] = i;
        j["className"] = classInfo(p->kind).className;
        j["name"] = p->name;
        j["x"] = r.x();
        j["y"] = r.y();
        j["width"] = r.width();
        j["height"] = r.height();
        j["state"] = partStateJson(sim(), p);
        // Where a click reaches each pin: the page's pointer coordinates.
        const auto pinTable = classInfo(p->kind).pins;
        JsonValue pins = JsonValue::array();
        for (std::size_t k = 0; k < p->pins.size(); ++k) {
            const Point at =
                c.canvas().canvasToClient(Point(p->pins[k]->left(), p->pins[k]->top()));
            JsonValue pin = JsonValue::object();
            // A pin beyond the end of the class's table gets an empty label rather than reading
            // past it.
            pin["label"] = k < pinTable.size() ? pinTable[k].label : "";
            pin["x"] = at.x();
            pin["y"] = at.y();
            pins.append(pin);
        }
        j["pins"] = pins;
        parts.append(j);
    }
    return parts.toJson();
}

// ---------------------------------------------------------------- documents

EngineLoad Engine::loadDps(const std::string &bytes, const std::string &fileName) {
    Simulator &s = sim();
    const DpsReadResult r = readDocument(bytes, s.circuit(), fileName, [&s] {
        // As the desktop replaces a circuit: the run ends, then the old parts go.
        if (s.runState().running) s.finishRun();
        s.circuit().removeAll();
        s.circuit().clearSlots();
    });
    // A failed read leaves the declaration, the history and the messages alone.
    if (!r.ok()) return {false, r.error, {}};
    // Kept for saveDps, which writes it back with the circuit.
    m_declaration = r.declaration;
    // The recorded steps and any waiting pin refer to the circuit that was just replaced, so both
    // are dropped. The program is left as it was.
    m_history->clear();
    m_editing->forgetPendingPins();
    s.messages().clear();
    return {true, {}, r.notice()};
}

std::string Engine::saveDps() const {
    return writeDocument(m_session->simulator().circuit(), m_declaration);
}

std::string Engine::runnerJson(std::int64_t ticks) const {
    // The runner works from the circuit's saved text and a copy of the program, so the live
    // simulation does not move on.
    MemoryHost host(saveDps(), m_program);
    RunnerOptions o;
    o.circuit = MemoryHost::CircuitName;
    // An empty program is not named at all, which leaves the option at its default. Negative ticks
    // count as 0.
    if (!m_program.empty()) o.program = MemoryHost::ProgramName;
    o.ticks = std::max<std::int64_t>(0, ticks);
    const RunnerResult r = runRunner(o, host);
    // A run that fails gives an empty string in place of a report.
    return r.exitCode == 0 ? r.json : std::string();
}

} // namespace web
