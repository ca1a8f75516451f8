#pragma once
// The page's engine: one circuit, its program and its run, driven by the page's
// events and drawn into one list per frame. It does for the page what the
// desktop's main window and canvas view do with the core (the same calls in the
// same order), in standard C++ so that a native test can drive it as the wasm
// module's bindings do.
//
// Time is simulated as in the headless runner: every tick lasts 1 ms, and the
// page's wall clock only decides how many ticks are due. So a run in the page
// and the runner's run of the same circuit reach the same state at each tick.

#include "canvas/interaction.h"
#include "document/dps_writer.h"
#include "draw/draw_list.h"
#include "draw/part_drawing.h"
#include "editor/edit_history.h"
#include "editor/editing.h"
#include "engine_sound.h"
#include "sim/headless_session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace web {

// Modifier bits as the page sends them.
enum PageModifier : int { PageShift = 1, PageControl = 2, PageAlt = 4, PageMeta = 8 };

struct EngineFinding {
    int line = 0;
    bool error = false;
    std::string text;
};

struct EngineLoad {
    bool ok = false;
    std::string error;  // why the document was refused
    std::string notice; // what was left out of a document that loaded (dropped wires)
};

class Engine : private CanvasListener, private RepaintListener {
public:
    Engine(int width, int height);
    ~Engine() override;
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // ---- the view: zoom and scrolling, in client pixels
    static constexpr double MinZoom = 0.25, MaxZoom = 4.0;
    // Clamped to MinZoom..MaxZoom; the canvas point under (x, y) stays there
    // as far as the scroll range allows.
    void zoomAt(double zoom, int x, int y);
    // Clamped to the range scroll bars over the zoomed diagram would have.
    void scrollTo(int x, int y);
    // The zoomed diagram's size in client pixels (what scroll bars span).
    Size zoomedExtent() const;

    // ---- palette
    bool paletteClick(int slot);
    // The slot's part dragged from the palette and dropped centred at (x, y);
    // false when the slot is taken.
    bool paletteDrop(int slot, int x, int y);
    bool slotPlaced(int slot) const;

    // ---- pointer and keys (client coordinates, DOM button numbers)
    void pointerDown(int x, int y, int button, int buttons, int modifiers);
    void pointerMove(int x, int y, int buttons, int modifiers);
    void pointerUp(int x, int y, int button, int buttons, int modifiers);
    enum class DoubleClickAnswer { Nothing, WireStyle, DeletePart };
    DoubleClickAnswer doubleClick(int x, int y, int modifiers);
    // The wire style dialog's answer for the wire the double-click chose.
    void applyWireStyle(int style, bool remove);
    // The radio button the wire style dialog opens with: the double-clicked
    // wire's style (0 直线, 1 肘形水平, 2 肘形垂直), -1 when no wire is asked about.
    int wireStyleChoice() const;
    bool key(const std::string &domKey, int modifiers);
    // Presses that follow come from a finger (true) or a mouse: a finger hits
    // a wire from further off.
    void setCoarsePointer(bool coarse);
    const std::string &refusal() const { return m_refusal; }
    // What resting the pointer at (x, y) tells: over a pin its name, its net's
    // level and drivers now; over a part its caption and what it does; "" elsewhere.
    std::string hoverText(int x, int y);

    // ---- editing
    bool undo();
    bool redo();
    bool canUndo() const { return m_history->canUndo(); }
    bool canRedo() const { return m_history->canRedo(); }
    std::string deleteQuestion() const;
    void deleteSelection();

    // ---- program and run
    void setProgram(std::vector<std::string> lines) { m_program = std::move(lines); }
    const std::vector<std::string> &program() const { return m_program; }
    std::vector<EngineFinding> checkProgram() const;
    std::vector<EngineFinding> run();
    void pause() { sim().pause(); }
    void resume() { sim().resume(); }
    void stop() { sim().stop(); }
    void step() { sim().step(); }
    const RunButtons &buttons() const { return m_session->simulator().buttons(); }
    int nextLine() const { return m_session->simulator().nextEditorLine(); }
    void setBreakpoints(const std::vector<int> &lines);
    std::vector<std::string> messages() const;
    // Changes whenever the pane's lines do: a pane of thousands of lines is
    // read again only then.
    std::uint32_t messagesRevision() const { return m_messagesRevision; }

    // ---- time
    // What HOUR, MINUTE, SECOND and the talking clock read; noon until set.
    void setTimeOfDay(int hour, int minute, int second);
    void setTickRate(int perSecond) { m_tickRate = perSecond > 0 ? perSecond : 1000; }
    void tick(int n);
    int advance(double ms);
    std::int64_t tickCount() const { return m_ticks; }

    // ---- drawing: the whole canvas, or null when it looks as the last one did
    const std::vector<std::uint32_t> *frame(bool force);
    std::uint32_t frameSerial() const { return m_serial; }
    // Where the last frame differs from the one before, in client pixels; empty
    // when the whole canvas must be painted again. Painting the frame clipped
    // to these rectangles gives the same pixels as painting all of it.
    const std::vector<Rect> &frameDamage() const { return m_damage; }

    // ---- state
    Simulator &sim() { return m_session->simulator(); }
    double tickSeconds() const { return m_session->deltaTime(); }

    // ---- scope panels: the panel a click on an instrument's body asks for
    // (0 oscilloscope, 1 audio analyser; -1 none), once. The page opens it
    // after the double-click time unless a double-click came first.
    int takeScopeAsked();
    // Every part as the runner reports it, with the body's rectangle: a JSON array.
    std::string partsJson();

    // ---- sound: what the run played since the last call, for the page to play
    std::vector<PageSoundEvent> soundEvents() { return m_sound->drain(); }

    // ---- documents
    // `fileName` names the document in the message for one that is refused.
    EngineLoad loadDps(const std::string &bytes, const std::string &fileName = {});
    std::string saveDps() const;
    // The runner's report for the current circuit and program after `ticks`.
    std::string runnerJson(std::int64_t ticks) const;

private:
    // CanvasListener
    void onObjectClick(CanvasObject *item) override;
    void onMouseDown(const CanvasMouse &m) override;
    void onMouseUp(const CanvasMouse &m) override;
    void onDoubleClick() override;
    void onDragStart() override { m_dragging = true; }
    void onDragEnd() override { m_dragging = false; }
    void onMoveRefused(Point client) override;
    // RepaintListener: the frame compares whole lists, so requests need no record.
    void canvasRepaintRect(const Rect &) override {}
    void canvasRepaintAll() override {}

    CanvasMouse mouse(int x, int y, int button, int buttons, int modifiers) const;
    // The wire reach in canvas units at the zoom now.
    void applyLineReach();
    void afterHistoryStep();
    // A part's picture as a frame placed it, in client pixels.
    struct DrawnPart {
        const Part *part;
        Rect client;
        draw::DrawList picture;
    };
    // The canvas's frame over `area` (client pixels); with `parts`, the frame
    // without the parts' pictures, which are listed there instead.
    void buildFrame(draw::DrawList &l, const Rect &area, std::vector<DrawnPart> *parts = nullptr);
    void findDamage(bool whole);
    Rect clientArea() const { return Rect(0, 0, m_width, m_height); }

    int m_width, m_height;
    std::unique_ptr<HeadlessSession> m_session;
    std::unique_ptr<SoundFeed> m_sound;
    std::unique_ptr<CanvasInteraction> m_interaction;
    std::unique_ptr<Editing> m_editing;
    std::unique_ptr<EditHistory> m_history;
    std::vector<std::string> m_program;
    XmlDeclaration m_declaration;
    std::string m_refusal;
    // Client pixels within which a press hits a wire, before zooming.
    int m_lineReach = 0;
    Point m_pointer;
    DoubleClickAnswer m_doubleClick = DoubleClickAnswer::Nothing;
    int m_scopeAsked = -1;
    bool m_doublePress = false;
    bool m_dragging = false;
    int m_tickRate = 1000;
    double m_owedTicks = 0;
    std::int64_t m_ticks = 0;
    draw::PartPictures m_pictures;
    std::uint32_t m_textGeneration = 0;
    std::vector<std::uint32_t> m_frame;
    // What the page paints: the frame, or only what meets its damage.
    std::vector<std::uint32_t> m_paint;
    std::uint32_t m_serial = 0;
    // The last frame without its parts' pictures, and those pictures.
    std::vector<std::uint32_t> m_scenery;
    std::vector<DrawnPart> m_drawnParts;
    std::vector<Rect> m_damage;
    std::uint32_t m_messagesRevision = 0;
};

} // namespace web
