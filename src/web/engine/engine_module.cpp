// The engine as the page sees it (engine_api.d.ts). embind rather than a C API
// under cwrap: the page gets a class with methods, strings and arrays cross as
// JavaScript values without hand-written marshalling, and a frame's list is
// handed over as a view on the module's memory, not copied word by word.
#include "circuit/catalog.h"
#include "circuit/part_descriptions.h"
#include "draw/palette_icon.h"
#include "engine.h"
#include "engine_fonts.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

using emscripten::val;

// The wrappers the class binds, named as the page's methods.
namespace js {

// One push per text keeps the order, and an empty vector crosses as an empty array, never as null.
val strings(const std::vector<std::string> &texts) {
    val a = val::array();
    for (const std::string &t : texts) a.call<void>("push", t);
    return a;
}

// Each finding becomes an object whose severity is a word derived from the error flag, so the page
// gets "error" or "warning" and no boolean. An empty array means there is nothing to report.
val findings(const std::vector<web::EngineFinding> &found) {
    val a = val::array();
    for (const web::EngineFinding &f : found) {
        val o = val::object();
        o.set("line", f.line);
        o.set("severity", std::string(f.error ? "error" : "warning"));
        o.set("text", f.text);
        a.call<void>("push", o);
    }
    return a;
}

// typed_memory_view is only a window on the module's memory; constructing a new typed array from
// it makes JavaScript copy the elements. The result therefore outlives the vector or string it
// came from, which matters because paletteIcon and saveDps pass locals. The array type must match
// T's width: a Uint8Array built from 32-bit words would keep only the low byte of each.
template <typename T> val copyOf(const T *data, std::size_t n, const char *arrayType) {
    return val::global(arrayType).new_(emscripten::typed_memory_view(n, data));
}

// Takes the page's bytes unchanged. Received as a std::string parameter, they would go through
// embind's text conversion, which encodes as UTF-8 and would alter bytes from 0x80 up.
std::string bytesOf(const val &array) {
    std::string bytes(array["length"].as<std::size_t>(), '\0');
    // The string has its full length before the view is made, so the view covers the final buffer
    // and set() fills it in one bulk copy. Nothing may resize the string between these two steps.
    val view(emscripten::typed_memory_view(bytes.size(),
                                           reinterpret_cast<std::uint8_t *>(bytes.data())));
    view.call<void>("set", array);
    return bytes;
}

// The slot number sent here is the one paletteClick and paletteDrop take back. `placed` holds only
// for the moment of the call, so the page has to ask again after parts are added or removed.
val paletteItems(web::Engine &e) {
    val a = val::array();
    for (int s = 0; s < PaletteSlotCount; ++s) {
        val o = val::object();
        o.set("slot", s);
        o.set("group", int(PaletteItems[s].group));
        o.set("name", paletteCaption(s));
        o.set("tip", paletteToolTip(s, paletteCaption(s)));
        o.set("icon", PaletteItems[s].icon);
        o.set("placed", e.slotPlaced(s));
        a.call<void>("push", o);
    }
    return a;
}

// The engine parameter is unused, but embind needs it to bind a free function as a method of the
// class.
val groupCaptions(web::Engine &) {
    val a = val::array();
    for (const char *c : PaletteGroupCaptions) a.call<void>("push", std::string(c));
    return a;
}

// Gives null for an icon number that has no picture. Texts are laid out with the metrics in force
// now, so an icon fetched before setTextMeasure keeps the older measurements until it is fetched
// again.
val paletteIcon(web::Engine &, int icon) {
    draw::PaletteIconPicture p;
    if (!draw::paletteIconPicture(icon, p, web::metrics())) return val::null();
    const std::vector<std::uint32_t> words = p.list.encode();
    val crop = val::object();
    crop.set("x", p.crop.x());
    crop.set("y", p.crop.y());
    crop.set("w", p.crop.width());
    crop.set("h", p.crop.height());
    val o = val::object();
    o.set("width", p.width);
    o.set("height", p.height);
    o.set("crop", crop);
    o.set("size", draw::PaletteIconSize);
    // The encoded words are a local vector, so they must be copied; a view would point at freed
    // memory once this returns.
    o.set("list", copyOf(words.data(), words.size(), "Uint32Array"));
    return o;
}

// The answer crosses as a word, which spares the page the enum's numeric values. Nothing leaves
// the switch and shares the final return.
std::string doubleClick(web::Engine &e, int x, int y, int modifiers) {
    switch (e.doubleClick(x, y, modifiers)) {
    case web::Engine::DoubleClickAnswer::WireStyle: return "wireStyle";
    case web::Engine::DoubleClickAnswer::DeletePart: return "deletePart";
    case web::Engine::DoubleClickAnswer::Nothing: break;
    }
    return "nothing";
}

// Every element is converted to a C++ string and the engine's whole program is replaced, so the
// page sends all lines and not just the edited ones.
void setProgram(web::Engine &e, const val &lines) {
    e.setProgram(emscripten::vecFromJSArray<std::string>(lines));
}

val program(web::Engine &e) {
    return strings(e.program());
}

val checkProgram(web::Engine &e) {
    return findings(e.checkProgram());
}

val run(web::Engine &e) {
    return findings(e.run());
}

val buttons(web::Engine &e) {
    const RunButtons &b = e.buttons();
    val o = val::object();
    o.set("run", b.run);
    o.set("pause", b.pause);
    o.set("cont", b.cont);
    o.set("stop", b.stop);
    o.set("step", b.step);
    return o;
}

void setBreakpoints(web::Engine &e, const val &lines) {
    e.setBreakpoints(emscripten::vecFromJSArray<int>(lines));
}

val messages(web::Engine &e) {
    return strings(e.messages());
}

// A 64-bit integer would reach the page as a BigInt or not at all, depending on the build. A
// double counts exactly up to 2^53, and at 1 ms per tick that is some 285,000 years.
double tickCount(web::Engine &e) {
    return double(e.tickCount());
}

// A view, not a copy: the page draws it at once, before calling in again.
val frameOf(web::Engine &e, bool force) {
    // frame() has to run first, since the serial and the damage read below describe the last frame
    // built. Null tells the page to leave its canvas as it is.
    const std::vector<std::uint32_t> *words = e.frame(force);
    if (!words) return val::null();
    val o = val::object();
    // When the module's memory grows, JavaScript detaches the buffer behind such a view, and a
    // later frame may refill the vector. Hence the rule that the page draws before its next call.
    o.set("list", val(emscripten::typed_memory_view(words->size(), words->data())));
    o.set("serial", e.frameSerial());
    // The rectangles are flattened to four numbers each, so two of them give eight entries: x, y,
    // width, height, then the same again. An empty array asks for a full repaint.
    val damage = val::array();
    for (const Rect &r : e.frameDamage()) {
        damage.call<void>("push", r.x(), r.y(), r.width(), r.height());
    }
    o.set("damage", damage);
    return o;
}

// The list crosses as one JSON text that the page's own parser turns into objects, instead of one
// call into JavaScript per property.
val parts(web::Engine &e) {
    return val::global("JSON").call<val>("parse", e.partsJson());
}

// A refused document is reported through `ok` and `error`, not thrown. `notice` can be filled
// although `ok` is true, so the page should look at it after a successful load too.
val loadDps(web::Engine &e, const val &bytes, const std::string &fileName) {
    const web::EngineLoad r = e.loadDps(bytesOf(bytes), fileName);
    val o = val::object();
    o.set("ok", r.ok);
    o.set("error", r.error);
    o.set("notice", r.notice);
    return o;
}

// The document goes out as raw bytes, because embind would decode a returned std::string as UTF-8
// and spoil any other encoding.
val saveDps(web::Engine &e) {
    const std::string bytes = e.saveDps();
    return copyOf(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), "Uint8Array");
}

// JavaScript numbers arrive as doubles; the cast drops a fraction, so 1500.9 runs 1500 ticks.
std::string runnerJson(web::Engine &e, double ticks) {
    return e.runnerJson(std::int64_t(ticks));
}

// Width and height are those of the zoomed diagram, not of the visible client area, so the page
// can size scroll bars from them. Zoom and scrolling are read back because the engine clamps what
// zoomAt and scrollTo ask for.
val view(web::Engine &e) {
    const Canvas &canvas = e.sim().canvas();
    const Size extent = e.zoomedExtent();
    val o = val::object();
    o.set("zoom", canvas.zoom());
    o.set("scrollX", canvas.scrollOffset().x());
    o.set("scrollY", canvas.scrollOffset().y());
    o.set("width", extent.width());
    o.set("height", extent.height());
    return o;
}

// ---- sound
val soundEvents(web::Engine &e) {
    // Reading the events drains the feed, so a second call straight afterwards returns an empty
    // array and the page must keep what it has not played yet.
    val a = val::array();
    for (const web::PageSoundEvent &s : e.soundEvents()) {
        val o = val::object();
        o.set("timeMs", double(s.timeMs));
        switch (s.kind) {
        case web::PageSoundEvent::Midi:
            o.set("kind", std::string("midi"));
            // A MIDI message is packed with its status in the lowest byte. For example, 0x643C90
            // splits into status 0x90 (note on), data1 60 (the key) and data2 100 (the velocity).
            o.set("status", int(s.message & 0xFF));
            o.set("data1", int((s.message >> 8) & 0xFF));
            o.set("data2", int((s.message >> 16) & 0xFF));
            break;
        case web::PageSoundEvent::Clip:
            o.set("kind", std::string("clip"));
            o.set("name", s.name);
            break;
        case web::PageSoundEvent::NotesOff: o.set("kind", std::string("notesOff")); break;
        case web::PageSoundEvent::Silence: o.set("kind", std::string("silence")); break;
        }
        a.call<void>("push", o);
    }
    return a;
}

// engine_scopes_module.cpp
val variables(web::Engine &e);

} // namespace js

// ---- text in the page's fonts
namespace js {

// The page's measurer: height(role, size, bold) and advance(role, size, bold,
// text), or null for the engine's own model of the Song face.
void setTextMeasure(val measure) {
    // Empty functions make the metrics fall back to the built-in model. This still counts as a new
    // generation, so pictures measured by the page are known to be stale.
    if (measure.isNull() || measure.isUndefined()) {
        web::setPageTextMeasure({});
        return;
    }
    // Both functions share one handle to the page's object, which stays alive until another
    // measurer replaces them. Calling its methods through the object keeps `this` intact on the
    // JavaScript side.
    auto shared = std::make_shared<val>(std::move(measure));
    web::setPageTextMeasure({[shared](const draw::Font &f) {
                                 return shared->call<int>("height", int(f.role), f.size, f.bold);
                             },
                             [shared](const draw::Font &f, std::string_view text) {
                                 return shared->call<int>("advance", int(f.role), f.size, f.bold,
                                                          std::string(text));
                             }});
}

} // namespace js

// Bound on the module and not on the class, because the measurements are one static object that
// all engines in the module share.
EMSCRIPTEN_BINDINGS(vevuza_engine_fonts) {
    emscripten::function("setTextMeasure", &js::setTextMeasure);
}

// Methods whose types embind converts by itself are bound directly; the rest go through a js::
// wrapper whose first parameter stands for the object. The strings are the names the page calls,
// so changing one breaks its callers.
EMSCRIPTEN_BINDINGS(vevuza_engine) {
    using web::Engine;
    // An engine constructed from JavaScript lives in the module's memory, and the page has to call
    // delete() on it to free it.
    emscripten::class_<Engine>("Engine")
        .constructor<int, int>()
        .function("resize", &Engine::resize)
        .function("zoomAt", &Engine::zoomAt)
        .function("scrollTo", &Engine::scrollTo)
        .function("view", &js::view)
        .function("paletteItems", &js::paletteItems)
        .function("groupCaptions", &js::groupCaptions)
        .function("paletteIcon", &js::paletteIcon)
        .function("paletteClick", &Engine::paletteClick)
        .function("pointerDown", &Engine::pointerDown)
        .function("pointerMove", &Engine::pointerMove)
        .function("pointerUp", &Engine::pointerUp)
        .function("doubleClick", &js::doubleClick)
        .function("applyWireStyle", &Engine::applyWireStyle)
        .function("wireStyleChoice", &Engine::wireStyleChoice)
        .function("setCoarsePointer", &Engine::setCoarsePointer)
        .function("key", &Engine::key)
        .function("refusal", &Engine::refusal)
        .function("hoverText", &Engine::hoverText)
        .function("paletteDrop", &Engine::paletteDrop)
        .function("undo", &Engine::undo)
        .function("redo", &Engine::redo)
        .function("canUndo", &Engine::canUndo)
        .function("canRedo", &Engine::canRedo)
        .function("deleteQuestion", &Engine::deleteQuestion)
        .function("deleteSelection", &Engine::deleteSelection)
        .function("setProgram", &js::setProgram)
        .function("program", &js::program)
        .function("checkProgram", &js::checkProgram)
        .function("run", &js::run)
        .function("pause", &Engine::pause)
        .function("resume", &Engine::resume)
        .function("stop", &Engine::stop)
        .function("step", &Engine::step)
        .function("buttons", &js::buttons)
        .function("nextLine", &Engine::nextLine)
        .function("setBreakpoints", &js::setBreakpoints)
        .function("messages", &js::messages)
        .function("messagesRevision", &web::Engine::messagesRevision)
        .function("setTickRate", &Engine::setTickRate)
        .function("setTimeOfDay", &Engine::setTimeOfDay)
        .function("tick", &Engine::tick)
        .function("advance", &Engine::advance)
        .function("tickCount", &js::tickCount)
        // frame(force?) is added by engine_post.js: embind wants every argument.
        .function("frameOf", &js::frameOf)
        .function("parts", &js::parts)
        // loadDps(bytes, fileName?) is added by engine_post.js.
        .function("loadDpsOf", &js::loadDps)
        .function("saveDps", &js::saveDps)
        .function("runnerJson", &js::runnerJson)
        // sound
        .function("soundEvents", &js::soundEvents)
        // ---- scopes and variables (engine_scopes_module.cpp)
        .function("takeScopeAsked", &Engine::takeScopeAsked)
        .function("variables", &js::variables);
}
