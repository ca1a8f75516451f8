/*
 * Builds the parts of the runner's JSON report and the source for the recording exports from a
 * Simulator. A RunnerRecorder is made before the run, gets afterTick once after each step, and is
 * asked for its report at the end. Watched levels are gathered tick by tick; everything else in
 * the report is read from the simulator when report is called, so it shows the state at that
 * moment. Sound events are converted separately from their log, because the simulator's state does
 * not go through them.
 */
#include "runner_report.h"

#include "qt_core_types.h"

#include "circuit/catalog.h"
#include "midi/sound_event_log.h"
#include "qt_core_types.h"
#include "sim/instrument_traces.h"
#include "sim/probe_labels.h"
#include "sim/simulator.h"
#include "sim/trace_export.h"

#include <cmath>

namespace {
// Goes through int so that each byte becomes a JSON number from 0 to 255. The caller guarantees
// that n bytes can be read.
QJsonArray bytesJson(const quint8 *data, int n) {
    QJsonArray a;
    for (int i = 0; i < n; ++i) a.append(int(data[i]));
    return a;
}
} // namespace

RunnerRecorder::RunnerRecorder(Simulator &sim, const RunnerOptions &options)
    : m_sim(sim), m_options(options), m_watch(options.watches.size()) {
    // One character per tick is coming, so the space is set aside up front. The cap of 16777216
    // bytes per watch keeps a huge --ticks from claiming its memory at once; a longer run just
    // grows the array.
    for (QByteArray &w : m_watch) w.reserve(int(std::min<qint64>(options.ticks, 1 << 24)));
}

// Has to run exactly once per tick, for the tick number is not stored: the character at index t -
// 1 stands for tick t. A pin that is undriven, then high, then low gives "-10". A watch that names
// no pin gets '-' throughout, which keeps all strings the same length.
void RunnerRecorder::afterTick(qint64) {
    const Circuit &c = m_sim.circuit();
    for (std::size_t i = 0; i < m_watch.size(); ++i) {
        const CanvasObject *pin = c.pinAt(m_options.watches[i].part, m_options.watches[i].pin);
        const int l = pin ? c.ReadNetLevel(pin) : -1;
        m_watch[i].append(l < 0 ? '-' : l ? '1' : '0');
    }
}

// tickMs is the length of a tick in milliseconds and must be above 0, as it is a divisor.
QJsonArray eventsJson(const std::vector<SoundEvent> &events, double tickMs) {
    QJsonArray out;
    for (const SoundEvent &e : events) {
        QJsonObject j;
        // Time t belongs to the first tick whose end reaches it.
        j[QStringLiteral("tick")] =
            double(std::max<qint64>(1, qint64(std::ceil(double(e.timeMs) / tickMs - 1e-9))));
        // With 2 ms ticks, an event at 4 ms gives 2 and one at 5 ms gives ceil(2.5) = 3. The small
        // subtraction stops a quotient that rounding left just above a whole number from moving to
        // the next tick, and the lower bound puts time 0 in tick 1.
        j[QStringLiteral("timeMs")] = double(e.timeMs);
        switch (e.kind) {
        case SoundEvent::Midi: {
            // The message packs status, data1 and data2 from the lowest byte up: 0x7F3C90 is
            // status 144, data 60 and 127.
            const int status = int(e.message & 0xFF);
            j[QStringLiteral("kind")] = QStringLiteral("midi");
            j[QStringLiteral("status")] = status;
            j[QStringLiteral("data1")] = int((e.message >> 8) & 0xFF);
            j[QStringLiteral("data2")] = int((e.message >> 16) & 0xFF);
            // Masking off the low four bits drops the channel, so 0x93 is classed like 0x90.
            const int type = status & 0xF0;
            const int velocity = int((e.message >> 16) & 0xFF);
            // A note-on with velocity 0 means note-off in MIDI, so 0x003C90 is reported as
            // "noteOff". The velocity test must come before the plain 0x90 test.
            j[QStringLiteral("type")] = type == 0x90 && velocity > 0   ? QStringLiteral("noteOn")
                                        : type == 0x90 || type == 0x80 ? QStringLiteral("noteOff")
                                        : type == 0xC0                 ? QStringLiteral("program")
                                        : type == 0xB0 ? QStringLiteral("controller")
                                        : type == 0xE0 ? QStringLiteral("pitchBend")
                                                       : QStringLiteral("other");
            break;
        }
        case SoundEvent::Clip:
            j[QStringLiteral("kind")] = QStringLiteral("clip");
            j[QStringLiteral("name")] = qtText(e.name);
            break;
        case SoundEvent::File:
            j[QStringLiteral("kind")] = QStringLiteral("file");
            j[QStringLiteral("name")] = qtText(e.name);
            break;
        }
        out.append(j);
    }
    return out;
}

// The result holds pointers to the simulator's own traces, so it must be used while the simulator
// lives and before the traces change.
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
        // Channels come from the first instrument of each class, oscilloscope before analyser,
        // which fixes the column order of the export.
        if (!instrument) continue;
        const QStringList names = qtTexts(probeLabels(c, instrument, traces->TraceCount()));
        for (int i = 0; i < traces->TraceCount(); ++i)
            src.channels.push_back({traces, i, stdText(names[i])});
    }
    return src;
}

// Returns the fields particular to the part's class, or an empty object for a class not handled
// here. The caller merges them into the part's own object, so a new key must not be one that
// report already sets, such as "index", "Name" or "pins".
QJsonObject partStateJson(Simulator &sim, Part *p) {
    QJsonObject s;
    if (auto *x = partAs<CathodeLed>(p)) s[QStringLiteral("Lit")] = int(x->Lit);
    if (auto *x = partAs<AnodeLed>(p)) s[QStringLiteral("Lit")] = int(x->Lit);
    if (auto *x = partAs<PushButton>(p)) s[QStringLiteral("Closed")] = int(x->Closed);
    if (auto *x = partAs<ToggleSwitch>(p)) s[QStringLiteral("Closed")] = int(x->Closed);
    if (auto *x = partAs<Keypad>(p)) s[QStringLiteral("Keys")] = bytesJson(x->Keys.data(), 16);
    if (auto *x = partAs<Motor>(p)) {
        s[QStringLiteral("Angle")] = double(x->Angle);
        s[QStringLiteral("Speed")] = double(x->Speed);
        s[QStringLiteral("Forward")] = int(x->Forward);
    }
    if (auto *x = partAs<Servo>(p)) {
        s[QStringLiteral("Angle")] = double(x->Angle);
        s[QStringLiteral("Position")] = double(x->Position);
    }
    if (auto *x = partAs<TwoDigitDisplay>(p))
        s[QStringLiteral("Segments")] = bytesJson(x->Segments.data(), int(x->Segments.size()));
    if (auto *x = partAs<SixDigitDisplay>(p))
        s[QStringLiteral("Segments")] = bytesJson(x->Segments.data(), int(x->Segments.size()));
    if (auto *x = partAs<LedBar>(p)) s[QStringLiteral("Leds")] = bytesJson(x->Leds.data(), 8);
    if (auto *x = partAs<DFlipFlop>(p)) {
        s[QStringLiteral("Q")] = int(x->Q);
        s[QStringLiteral("QBar")] = int(x->QBar);
    }
    if (auto *x = partAs<JkFlipFlop>(p)) {
        s[QStringLiteral("Q")] = int(x->Q);
        s[QStringLiteral("QBar")] = int(x->QBar);
    }
    if (auto *x = partAs<Voltmeter>(p)) s[QStringLiteral("Reading")] = qtText(x->Reading);
    if (auto *x = partAs<LcdModule>(p)) {
        s[QStringLiteral("Lines")] =
            QJsonArray::fromStringList(qtTexts(x->Controller.shownLines()));
        s[QStringLiteral("Dots")] = qtText(x->Controller.dotRows());
    }
    // The traces belong to the simulator, not to the part, so two oscilloscopes in one circuit
    // report the same recording.
    const InstrumentTraces *traces = p->kind == PartClass::Oscilloscope    ? &sim.scopeTraces()
                                     : p->kind == PartClass::AudioAnalyser ? &sim.audioTraces()
                                                                           : nullptr;
    if (traces) {
        // Points as recorded, null for a gap; the last 1000 at most per trace.
        QJsonArray all;
        for (int t = 0; t < traces->TraceCount(); ++t) {
            QJsonArray points;
            const int n = traces->PointCount(t);
            // With 2500 points this starts at 1500 and keeps the last 1000; with 300 it starts at
            // 0.
            for (int i = std::max(0, n - 1000); i < n; ++i) {
                const float v = traces->At(t, i);
                points.append(InstrumentTraces::IsGap(v) ? QJsonValue(QJsonValue::Null)
                                                         : QJsonValue(double(v)));
            }
            all.append(points);
        }
        s[QStringLiteral("Capturing")] = traces->Capturing();
        // The full length of the first trace, which can exceed the number of points listed: it
        // tells a reader that the start was cut.
        s[QStringLiteral("PointCount")] = traces->PointCount(0);
        s[QStringLiteral("Traces")] = all;
    }
    return s;
}

QJsonObject RunnerRecorder::report(qint64 ticks, const QStringList &notes) const {
    Simulator &sim = m_sim;
    const Circuit &c = sim.circuit();
    QJsonObject out;
    // JSON numbers are doubles here, so 64-bit counts are converted explicitly; they stay exact up
    // to 2^53.
    out[QStringLiteral("ticks")] = double(ticks);
    out[QStringLiteral("messages")] = QJsonArray::fromStringList(qtTexts(sim.messages().lines()));
    out[QStringLiteral("messagesDropped")] = double(sim.messages().droppedCount());
    out[QStringLiteral("running")] = sim.runState().running;
    QJsonObject vars;
    for (int i = 0; i < 26; ++i) vars[QString(QChar(u'A' + i))] = int(sim.regs().Vars[i]);
    out[QStringLiteral("variables")] = vars;
    // The editor row that runs next (0 when none), as the pane and the
    // findings name lines; the interpreter's register would name a number
    // that may not even exist (it is one past the line just run).
    out[QStringLiteral("currentLine")] = sim.nextEditorLine();
    // A pause flag counts only while the program runs, so a stopped program is never reported as
    // paused.
    out[QStringLiteral("paused")] = sim.runState().running && sim.runState().paused;
    QJsonArray findings;
    for (const ProgramFinding &f : sim.findings()) {
        QJsonObject j;
        j[QStringLiteral("editorLine")] = f.editorLine;
        j[QStringLiteral("line")] = f.programLine;
        j[QStringLiteral("severity")] = f.severity == FindingSeverity::Error
                                            ? QStringLiteral("error")
                                            : QStringLiteral("warning");
        j[QStringLiteral("message")] = qtText(f.message);
        findings.append(j);
    }
    out[QStringLiteral("findings")] = findings;
    QJsonArray parts;
    for (int i = 0; i < c.partCount(); ++i) {
        Part *p = c.partAt(i);
        const PartClassInfo &info = classInfo(p->kind);
        QJsonObject j;
        // The same index that --at and --watch take as PART.
        j[QStringLiteral("index")] = i;
        j[QStringLiteral("TYPE")] = info.docType;
        const int slot = c.slotOf(p);
        // Null for a class without several variants and for a part that has no palette slot;
        // testing slot first keeps a negative one from indexing PaletteItems.
        j[QStringLiteral("MODEL")] = info.multiVariant && slot >= 0
                                         ? QJsonValue(PaletteItems[slot].variant)
                                         : QJsonValue(QJsonValue::Null);
        j[QStringLiteral("Name")] = qtText(p->Name);
        QJsonArray pins;
        for (int k = 0; k < p->pinCount(); ++k) {
            const PinRecord *r = p->pin(k);
            QJsonObject pj;
            // A kind of 11 or more would read past the names, so it is shown under the name at
            // index 4.
            pj[QStringLiteral("Kind")] =
                QString::fromLatin1(PinKindNames[r->Kind < 11 ? r->Kind : 4]);
            pj[QStringLiteral("Level")] = r->Level;
            pj[QStringLiteral("Value")] = r->Value;
            pins.append(pj);
        }
        j[QStringLiteral("pins")] = pins;
        const QJsonObject state = partStateJson(sim, p);
        for (auto it = state.begin(); it != state.end(); ++it) j[it.key()] = it.value();
        parts.append(j);
    }
    out[QStringLiteral("parts")] = parts;
    if (!m_watch.empty()) {
        QJsonObject w;
        // Keys have the "PART:PIN" form of the option. Giving the same watch twice yields one
        // entry, and nothing is lost as both strings are equal.
        for (std::size_t i = 0; i < m_watch.size(); ++i)
            w[QStringLiteral("%1:%2")
                  .arg(m_options.watches[i].part)
                  .arg(m_options.watches[i].pin)] = QString::fromLatin1(m_watch[i]);
        out[QStringLiteral("watch")] = w;
    }
    // Like "watch", this key is left out when there is nothing to tell, so a script must allow for
    // its absence.
    if (!notes.isEmpty()) out[QStringLiteral("notes")] = QJsonArray::fromStringList(notes);
    return out;
}
