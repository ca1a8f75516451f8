// The scope panels' class as the page sees it (engine_api.d.ts, ScopePanel).
#include "engine.h"
#include "engine_scopes.h"
#include "sim/scope_readout.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <string>
#include <vector>

using emscripten::val;

namespace js {
// engine_module.cpp
val strings(const std::vector<std::string> &texts);
} // namespace js

namespace js_scopes {

using js::strings;

// Copies the text into a new Uint8Array. typed_memory_view only points into the module's memory,
// and it is the array's constructor that copies the elements, so the result outlives the string,
// which for the exports is a temporary. Handing over bytes rather than a string also keeps text
// decoding away from the export.
val bytes(const std::string &b) {
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(b.size(),
                                            reinterpret_cast<const std::uint8_t *>(b.data())));
}

// The caller owns the new panel: the page has to call delete() on it, as the C++ destructor runs
// only then. The panel keeps a reference to the engine, so the engine must outlive it.
web::ScopePanel *make(web::Engine &engine, int which) {
    return new web::ScopePanel(engine, which);
}

std::string caption(const web::ScopePanel &p) {
    return p.caption();
}

val labels(const web::ScopePanel &p) {
    return strings(p.labels());
}

// A snapshot as a plain object: it does not follow the recording, so the page asks again after
// each change.
val buttons(web::ScopePanel &p) {
    const InstrumentTraces::Buttons b = p.buttons();
    val o = val::object();
    o.set("run", b.run);
    o.set("stop", b.stop);
    o.set("clear", b.clear);
    return o;
}

// The panel argument is unused; it is there so that the function can be bound as a method. The
// lists depend on no panel state, so one call per panel is enough.
val choices(const web::ScopePanel &) {
    val zoom = val::array();
    for (std::int64_t w : scope_readout::ZoomSteps) {
        val z = val::object();
        // Widths travel as doubles throughout this binding, since a 64-bit integer does not become
        // an ordinary JavaScript number. Whole numbers are exact up to 2^53.
        z.set("points", double(w));
        z.set("name", scope_readout::zoomName(w));
        zoom.call<void>("push", z);
    }
    val o = val::object();
    o.set("zoom", zoom);
    o.set("ranges", strings(scope_readout::rangeNames()));
    o.set("triggerKinds", strings(scope_readout::triggerKindNames()));
    o.set("headers", strings(scope_readout::tableHeaders()));
    return o;
}

// The cast drops a fraction (99.9 becomes 99) and needs a finite number.
void setPageWidth(web::ScopePanel &p, double points) {
    p.setPageWidth(std::int64_t(points));
}

double pageWidth(const web::ScopePanel &p) {
    return double(p.pageWidth());
}

// Index 0 comes first, then 1, whether or not the cursors are shown.
val cursors(const web::ScopePanel &p) {
    val a = val::array();
    a.call<void>("push", double(p.cursor(0)));
    a.call<void>("push", double(p.cursor(1)));
    return a;
}

int measureRange(const web::ScopePanel &p) {
    return int(p.measureRange());
}

// Clamped before the cast, so that the enum holds a value from 0 to 2 whatever the page passes: 7
// becomes 2, -1 becomes 0.
void setMeasureRange(web::ScopePanel &p, int r) {
    p.setMeasureRange(web::ScopePanel::Range(std::clamp(r, 0, 2)));
}

// All five fields are read, so the page passes a whole object, best one got from trigger() with a
// field changed. Only the kind is clamped here, to 0..3; trace and level go to the panel as they
// come.
void setTrigger(web::ScopePanel &p, const val &t) {
    ScopeView::Trigger tr;
    tr.enabled = t["enabled"].as<bool>();
    tr.trace = t["trace"].as<int>();
    tr.kind = ScopeView::TriggerKind(std::clamp(t["kind"].as<int>(), 0, 3));
    tr.level = t["level"].as<double>();
    tr.single = t["single"].as<bool>();
    p.setTrigger(tr);
}

val trigger(const web::ScopePanel &p) {
    const ScopeView::Trigger &t = p.trigger();
    val o = val::object();
    o.set("enabled", t.enabled);
    o.set("trace", t.trace);
    o.set("kind", int(t.kind));
    o.set("level", t.level);
    o.set("single", t.single);
    return o;
}

// The four numbers are taken in one call, so that a scroll bar built from them never mixes two
// moments of a running capture.
val range(const web::ScopePanel &p) {
    val o = val::object();
    o.set("minimum", double(p.axisMinimum()));
    o.set("maximum", double(p.axisMaximum()));
    o.set("first", double(p.firstKept()));
    o.set("count", double(p.pointCount()));
    return o;
}

void scrollTo(web::ScopePanel &p, double minimum) {
    p.scrollTo(std::int64_t(minimum));
}

// The mask keeps the low 52 bits, and after 2^52 - 1 the number starts again at 0. Compare it for
// being different from the last one, not for being larger.
double update(web::ScopePanel &p) {
    // Exact as a double for far longer than a lesson.
    return double(p.update() & ((std::uint64_t(1) << 52) - 1));
}

// Unlike bytes(), this copies nothing: the page gets a Uint32Array over the panel's own pixels. It
// has to be drawn or copied at once, since the next chart() may rewrite or move the buffer,
// growing memory detaches the view, and deleting the panel frees it.
val chart(web::ScopePanel &p, int width, int height) {
    const std::vector<std::uint32_t> &words = p.chart(width, height);
    return val(emscripten::typed_memory_view(words.size(), words.data()));
}

// The switch has no default, so a compiler can warn when a new kind of press is left without a
// name.
std::string pointerDown(web::ScopePanel &p, int x, int y) {
    switch (p.pointerDown(x, y)) {
    case web::ScopePanel::Press::Point: return "point";
    case web::ScopePanel::Press::Cursor: return "cursor";
    case web::ScopePanel::Press::Nothing: break;
    }
    return "nothing";
}

// Each row is copied into JavaScript strings, so the result stays valid when the panel's table is
// filled again.
val measurements(web::ScopePanel &p) {
    val rows = val::array();
    for (const std::vector<std::string> &r : p.measurements()) rows.call<void>("push", strings(r));
    return rows;
}

val exportCsv(const web::ScopePanel &p) {
    return bytes(p.exportRecording(ExportFormat::Csv));
}

val exportVcd(const web::ScopePanel &p) {
    return bytes(p.exportRecording(ExportFormat::Vcd));
}

} // namespace js_scopes

namespace js {

// Works on the engine rather than on a panel, and so is not among the class's methods below.
val variables(web::Engine &e) {
    val a = val::array();
    for (const RegisterRow &r : web::variableRows(e)) {
        val o = val::object();
        o.set("name", r.name);
        o.set("value", r.value);
        o.set("changed", r.changed);
        a.call<void>("push", o);
    }
    return a;
}

} // namespace js

// Runs while the module starts, before the page can make a panel. Methods that pass only bool, int
// or std::string are bound directly; those with 64-bit numbers, vectors or enums go through
// js_scopes, whose first parameter becomes the object. The page finds methods by the quoted names,
// so a renamed one fails only when it is called.
EMSCRIPTEN_BINDINGS(vevuza_scopes) {
    using web::ScopePanel;
    // The factory returns a raw pointer, which embind accepts only with allow_raw_pointers.
    emscripten::class_<ScopePanel>("ScopePanel")
        .constructor(&js_scopes::make, emscripten::allow_raw_pointers())
        .function("caption", &js_scopes::caption)
        .function("bands", &ScopePanel::bands)
        .function("labels", &js_scopes::labels)
        .function("placed", &ScopePanel::placed)
        .function("choices", &js_scopes::choices)
        .function("startCapture", &ScopePanel::startCapture)
        .function("stopCapture", &ScopePanel::stopCapture)
        .function("clearCapture", &ScopePanel::clearCapture)
        .function("buttons", &js_scopes::buttons)
        .function("dropped", &ScopePanel::dropped)
        .function("setPageWidth", &js_scopes::setPageWidth)
        .function("pageWidth", &js_scopes::pageWidth)
        .function("setRoll", &ScopePanel::setRoll)
        .function("roll", &ScopePanel::roll)
        .function("showCursors", &ScopePanel::showCursors)
        .function("cursorsShown", &ScopePanel::cursorsShown)
        .function("cursors", &js_scopes::cursors)
        .function("setMeasureRange", &js_scopes::setMeasureRange)
        .function("measureRange", &js_scopes::measureRange)
        .function("setTrigger", &js_scopes::setTrigger)
        .function("trigger", &js_scopes::trigger)
        .function("range", &js_scopes::range)
        .function("scrollTo", &js_scopes::scrollTo)
        .function("update", &js_scopes::update)
        .function("chart", &js_scopes::chart)
        .function("pointerDown", &js_scopes::pointerDown)
        .function("pointerMove", &ScopePanel::pointerMove)
        .function("pointerUp", &ScopePanel::pointerUp)
        .function("readout", &ScopePanel::readout)
        .function("chosenLine", &ScopePanel::chosenLine)
        .function("measurements", &js_scopes::measurements)
        .function("exportCsv", &js_scopes::exportCsv)
        .function("exportVcd", &js_scopes::exportVcd);
}
