/*
 * Turns the simulator's state into the report's JSON. During the run the recorder gathers only the
 * watched pin levels, one character per tick; report() reads everything else from the simulator as
 * it stands when called, and adds the fields partStateJson finds for each part. The sound log and
 * the instrument recordings are converted by separate functions that need no recorder. The
 * recorder owns neither the simulator nor the options it refers to.
 */
#include "runner_report.h"

#include "circuit/catalog.h"
#include "midi/sound_event_log.h"
#include "sim/instrument_traces.h"
#include "sim/probe_labels.h"
#include "sim/simulator.h"
#include "sim/trace_export.h"

#include <fmt/format.h>

#include <cmath>

namespace {
JsonValue bytesJson(const std::uint8_t *data, int n) {
    JsonValue a = JsonValue::array();
    for (int i = 0; i < n; ++i) a.append(int(data[i]));
    return a;
}
} // namespace

// Makes one empty string per watch. Strings and options.watches are matched by index from here on,
// so the watch list must not change while the recorder is in use.
RunnerRecorder::RunnerRecorder(Simulator &sim, const RunnerOptions &options)
    : m_sim(sim), m_options(options), m_watch(options.watches.size()) {
    // Reserving avoids regrowth during the run. The cap of 1 << 24, or 16777216 characters, keeps
    // a huge tick count from claiming that much memory up front; longer strings still grow as
    // needed.
    for (std::string &w : m_watch)
        w.reserve(std::size_t(std::min<std::int64_t>(options.ticks, 1 << 24)));
}

// The tick number is not used: a character's position stands for its tick, index 0 being the
// first. This holds only when the call follows each step exactly once.
void RunnerRecorder::afterTick(std::int64_t) {
    const Circuit &c = m_sim.circuit();
    for (std::size_t i = 0; i < m_watch.size(); ++i) {
        const CanvasObject *pin = c.pinAt(m_options.watches[i].part, m_options.watches[i].pin);
        // A pair that names no pin is recorded like an undriven net. Levels of -1, 0 and 1 on
        // three ticks append "-01".
        const int l = pin ? c.readNetLevel(pin) : -1;
        m_watch[i] += l < 0 ? '-' : l ? '1' : '0';
    }
}

JsonValue eventsJson(const RunnerSoundEvents &events, double tickMs) {
    JsonValue out = JsonValue::array();
    for (const SoundEvent &e : events) {
        // The tick is the time divided by the tick length, rounded up and at least 1. With 20 ms
        // ticks, 40 ms gives 2, 41 ms gives 2.05 and so 3, and 0 ms gives 1. The small subtraction
        // keeps a quotient that rounding left just above a whole number from moving to the next
        // tick.
        JsonValue j = JsonValue::object();
        // Time t belongs to the first tick whose end reaches it.
        j["tick"] = double(
            std::max<std::int64_t>(1, std::int64_t(std::ceil(double(e.timeMs) / tickMs - 1e-9))));
        j["timeMs"] = double(e.timeMs);
        switch (e.kind) {
        case SoundEvent::Midi: {
            // The message packs status, first and second data byte from the lowest byte up:
            // 0x403C90 gives 144, 60 and 64, a noteOn.
            const int status = int(e.message & 0xFF);
            j["kind"] = "midi";
            j["status"] = status;
            j["data1"] = int((e.message >> 8) & 0xFF);
            j["data2"] = int((e.message >> 16) & 0xFF);
            // Drops the channel in the low four bits. A note-on with velocity 0 counts as a
            // note-off, as MIDI defines it, so the velocity is tested before the plain 0x90 case.
            const int type = status & 0xF0;
            const int velocity = int((e.message >> 16) & 0xFF);
            j["type"] = type == 0x90 && velocity > 0   ? "noteOn"
                        : type == 0x90 || type == 0x80 ? "noteOff"
                        : type == 0xC0                 ? "program"
                        : type == 0xB0                 ? "controller"
                        : type == 0xE0                 ? "pitchBend"
                                                       : "other";
            break;
        }
        case SoundEvent::Clip:
            j["kind"] = "clip";
            j["name"] = e.name;
            break;
        case SoundEvent::File:
            j["kind"] = "file";
            j["name"] = e.name;
            break;
        }
        out.append(j);
    }
    return out;
}

// The result holds pointers into the simulator's traces, so use it while the simulator lives and
// before further ticks change the recordings.
ExportSource recordingSource(Simulator &sim, double tickSeconds) {
    ExportSource src;
    src.tickSeconds = tickSeconds;
    src.lines = &sim.scopeTraces();
    const Circuit &c = sim.circuit();
    for (const auto &[traces, cls] : {std::pair{&sim.scopeTraces(), PartClass::Oscilloscope},
                                      std::pair{&sim.audioTraces(), PartClass::AudioAnalyser}}) {
        // An instrument the circuit lacks records nothing a student could
        // have looked at; its columns would only be empty names beside real ones.
        const Part *instrument = firstPartOf(c, cls);
        if (!instrument) continue;
        // Names are picked by trace index below, so this list needs at least traceCount() entries.
        const std::vector<std::string> names = probeLabels(c, instrument, traces->traceCount());
        for (int i = 0; i < traces->traceCount(); ++i)
            src.channels.push_back({traces, i, names[i]});
    }
    return src;
}

// Each cast is tried in turn, and a part that matches none gives an empty object. On and off
// states are written as 1 and 0, not as booleans.
JsonValue partStateJson(Simulator &sim, Part *p) {
    JsonValue s = JsonValue::object();
    if (auto *x = partAs<CathodeLed>(p)) s["Lit"] = int(x->lit);
    if (auto *x = partAs<AnodeLed>(p)) s["Lit"] = int(x->lit);
    if (auto *x = partAs<PushButton>(p)) s["Closed"] = int(x->closed);
    if (auto *x = partAs<ToggleSwitch>(p)) s["Closed"] = int(x->closed);
    if (auto *x = partAs<Keypad>(p)) s["Keys"] = bytesJson(x->keys.data(), 16);
    if (auto *x = partAs<Motor>(p)) {
        s["Angle"] = double(x->angle);
        s["Speed"] = double(x->speed);
        s["Forward"] = int(x->forward);
    }
    if (auto *x = partAs<Servo>(p)) {
        s["Angle"] = double(x->angle);
        s["Position"] = double(x->position);
    }
    if (auto *x = partAs<TwoDigitDisplay>(p))
        s["Segments"] = bytesJson(x->segments.data(), int(x->segments.size()));
    if (auto *x = partAs<SixDigitDisplay>(p))
        s["Segments"] = bytesJson(x->segments.data(), int(x->segments.size()));
    if (auto *x = partAs<LedBar>(p)) s["Leds"] = bytesJson(x->leds.data(), 8);
    if (auto *x = partAs<DFlipFlop>(p)) {
        s["Q"] = int(x->q);
        s["QBar"] = int(x->qBar);
    }
    if (auto *x = partAs<JkFlipFlop>(p)) {
        s["Q"] = int(x->q);
        s["QBar"] = int(x->qBar);
    }
    if (auto *x = partAs<Voltmeter>(p)) s["Reading"] = x->reading;
    if (auto *x = partAs<LcdModule>(p)) {
        s["Lines"] = JsonValue::stringArray(x->controller.shownLines());
        s["Dots"] = x->controller.dotRows();
    }
    // Parts other than the two instruments get no trace fields.
    const InstrumentTraces *traces = p->kind == PartClass::Oscilloscope    ? &sim.scopeTraces()
                                     : p->kind == PartClass::AudioAnalyser ? &sim.audioTraces()
                                                                           : nullptr;
    if (traces) {
        // Points as recorded, null for a gap; the last 1000 at most per trace.
        JsonValue all = JsonValue::array();
        for (int t = 0; t < traces->traceCount(); ++t) {
            JsonValue points = JsonValue::array();
            const int n = traces->pointCount(t);
            // With 2500 points the loop starts at 1500; with 300 it starts at 0.
            for (int i = std::max(0, n - 1000); i < n; ++i) {
                const float v = traces->at(t, i);
                points.append(InstrumentTraces::isGap(v) ? JsonValue() : JsonValue(double(v)));
            }
            all.append(points);
        }
        s["Capturing"] = traces->capturing();
        // The full count of the first trace, not cut to 1000, so a reader can tell that older
        // points were left out.
        s["PointCount"] = traces->pointCount(0);
        s["Traces"] = all;
    }
    return s;
}

JsonValue RunnerRecorder::report(std::int64_t ticks, const std::vector<std::string> &notes) const {
    Simulator &sim = m_sim;
    const Circuit &c = sim.circuit();
    JsonValue out = JsonValue::object();
    // JsonValue has no 64-bit integer constructor. A double prints whole numbers up to 2^53 as
    // integers, so the count still reads as one.
    out["ticks"] = double(ticks);
    out["messages"] = JsonValue::stringArray(sim.messages().lines());
    out["messagesDropped"] = double(sim.messages().droppedCount());
    out["running"] = sim.runState().running;
    JsonValue vars = JsonValue::object();
    for (int i = 0; i < 26; ++i) vars[std::string(1, char('A' + i))] = int(sim.regs().vars[i]);
    out["variables"] = vars;
    // The editor row that runs next (0 when none), as the pane and the
    // findings name lines; the interpreter's register would name a number
    // that may not even exist (it is one past the line just run).
    out["currentLine"] = sim.nextEditorLine();
    // A pause flag left over after the run has ended is not reported as paused.
    out["paused"] = sim.runState().running && sim.runState().paused;
    JsonValue findings = JsonValue::array();
    for (const ProgramFinding &f : sim.findings()) {
        JsonValue j = JsonValue::object();
        j["editorLine"] = f.editorLine;
        j["line"] = f.programLine;
        j["severity"] = f.severity == FindingSeverity::Error ? "error" : "warning";
        j["message"] = f.message;
        findings.append(j);
    }
    out["findings"] = findings;
    JsonValue parts = JsonValue::array();
    for (int i = 0; i < c.partCount(); ++i) {
        Part *p = c.partAt(i);
        const PartClassInfo &info = classInfo(p->kind);
        JsonValue j = JsonValue::object();
        j["index"] = i;
        j["TYPE"] = info.docType;
        // A negative slot must not index the palette table, so such a part gets null, as does a
        // class without variants.
        const int slot = c.slotOf(p);
        j["MODEL"] =
            info.multiVariant && slot >= 0 ? JsonValue(PaletteItems[slot].variant) : JsonValue();
        j["Name"] = p->name;
        JsonValue pins = JsonValue::array();
        for (int k = 0; k < p->pinCount(); ++k) {
            const PinRecord *r = p->pin(k);
            JsonValue pj = JsonValue::object();
            // A kind of 11 or more is shown under the name at entry 4 instead of reading further
            // along the table.
            pj["Kind"] = PinKindNames[r->kind < 11 ? r->kind : 4];
            pj["Level"] = r->level;
            pj["Value"] = r->value;
            pins.append(pj);
        }
        j["pins"] = pins;
        // Kept in a named variable because members() returns a reference into it, which the loop
        // needs alive. The fields join the part's own object, so a state key equal to one set
        // above would replace it.
        const JsonValue state = partStateJson(sim, p);
        for (const auto &[key, value] : state.members()) j[key] = value;
        parts.append(j);
    }
    out["parts"] = parts;
    // The key appears only when something was watched. A pair given twice shares one entry, and
    // both strings are the same.
    if (!m_watch.empty()) {
        JsonValue w = JsonValue::object();
        for (std::size_t i = 0; i < m_watch.size(); ++i)
            w[fmt::format("{}:{}", m_options.watches[i].part, m_options.watches[i].pin)] =
                m_watch[i];
        out["watch"] = w;
    }
    if (!notes.empty()) out["notes"] = JsonValue::stringArray(notes);
    return out;
}
