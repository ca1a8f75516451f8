#include "runner.h"

#include "basic/simulated_sound.h"
#include "basic/sound_board.h"
#include "circuit/circuit.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "document/text_files.h"
#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "offline_renderer.h"
#include "runner_report.h"
#include "sim/simulator.h"
#include "wav_clip.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

RunnerResult failure(int code, const QString &message) {
    RunnerResult r;
    r.exitCode = code;
    r.error = message;
    return r;
}

// The part an action names, if it is of the class the action needs.
template <typename T> T *actionPart(Circuit &c, int index) {
    return index >= 0 && index < c.partCount() ? partAs<T>(c.partAt(index)) : nullptr;
}

// Applies one action; returns a note for actions that named no suitable part.
QString apply(Simulator &sim, const RunnerAction &a, const QStringList &program) {
    Circuit &c = sim.circuit();
    const QString &v = a.verb;
    if (v == u"press" || v == u"release") {
        auto *b = actionPart<PushButton>(c, a.part);
        if (!b) return QStringLiteral("part %1 is not a push button").arg(a.part);
        c.setButtonPressed(b, v == u"press");
    } else if (v == u"key" || v == u"keyup") {
        auto *k = actionPart<Keypad>(c, a.part);
        if (!k) return QStringLiteral("part %1 is not a keypad").arg(a.part);
        c.setKeyPressed(k, a.key, v == u"key");
    } else if (v == u"toggle") {
        auto *s = actionPart<ToggleSwitch>(c, a.part);
        if (!s) return QStringLiteral("part %1 is not a toggle switch").arg(a.part);
        c.setSwitchClosed(s, !s->Closed);
    } else if (v == u"knob") {
        auto *r = actionPart<Potentiometer>(c, a.part);
        if (!r) return QStringLiteral("part %1 is not a potentiometer").arg(a.part);
        c.setKnobValue(r, a.value);
    } else if (v == u"run") {
        sim.run(program);
    } else if (v == u"pause") {
        sim.pause();
    } else if (v == u"continue") {
        sim.resume();
    } else if (v == u"stop") {
        sim.stop();
    } else if (v == u"step") {
        sim.step();
    } else if (v == u"capture") {
        setCapturing(sim, a.value != 0.0);
    }
    return QString();
}

} // namespace

RunnerResult runRunner(const RunnerOptions &o) {
    ManualClock clock;
    clock.time = o.timeOfDay;
    Simulator sim(&clock);
    sim.skipCalibration();

    // Sound in simulated time: the MIDI port and the clips advance with the
    // ticks, so a PLAY wait lasts as many ticks as the tune at this tick length,
    // and everything heard is logged for the report and the offline rendering.
    SoundEventLog log;
    RecordingMidiPort port;
    port.log = &log;
    NoteGenerator midi(&port);
    midi.SetSustain(true);
    SimulatedClips clips(
        log, [](const QString &n) { return wavHeaderDurationMs(readClipResource(n)); },
        [&clock] { return clock.timeOfDay(); });
    SoundBoard board(midi, clips, clips, QCoreApplication::applicationDirPath());
    sim.setSound(&board);
    const double tickMs = o.deltaTime * 1000.0;

    const DpsReadResult read = loadDocument(o.circuit, sim.circuit());
    if (!read.ok()) return failure(3, read.error);

    QStringList program;
    if (!o.program.isEmpty()) {
        QByteArray bytes;
        QString error;
        if (!readWholeFile(o.program, &bytes, &error))
            return failure(3,
                           QStringLiteral("cannot read the program %1: %2").arg(o.program, error));
        program = decodeProgramText(bytes);
    }

    QStringList notes;
    if (!read.notice().isEmpty()) notes.append(read.notice());
    for (const RunnerWatch &w : o.watches)
        if (!sim.circuit().pinAt(w.part, w.pin))
            notes.append(QStringLiteral("--watch %1:%2 names no pin").arg(w.part).arg(w.pin));

    // Breakpoints belong to editor lines: every line that holds this number.
    std::set<int> breakLines;
    std::set<qint32> named;
    for (int i = 0; i < program.size(); ++i) {
        qint32 number = 0;
        if (ProgramTable::ParseProgramLine(ProgramTable::FoldFullWidth(program[i]), &number) ==
                LineValid &&
            std::find(o.breaks.begin(), o.breaks.end(), number) != o.breaks.end()) {
            breakLines.insert(i + 1);
            named.insert(number);
        }
    }
    sim.setBreakpoints(breakLines);
    for (qint32 line : o.breaks)
        if (!named.count(line))
            notes.append(QStringLiteral("--break %1 names no program line").arg(line));

    RunnerRecorder recorder(sim, o);
    if (!o.program.isEmpty()) sim.run(program);

    // Actions by tick; several at one tick run in command-line order.
    std::vector<RunnerAction> actions = o.actions;
    std::stable_sort(actions.begin(), actions.end(),
                     [](const RunnerAction &x, const RunnerAction &y) { return x.tick < y.tick; });
    std::size_t next = 0;
    for (qint64 t = 1; t <= o.ticks; ++t) {
        while (next < actions.size() && actions[next].tick == t) {
            const QString note = apply(sim, actions[next++], program);
            if (!note.isEmpty()) notes.append(QStringLiteral("tick %1: %2").arg(t).arg(note));
        }
        clock.now += qint64(o.deltaTime * 1e6);
        const qint64 nowMs = qint64(std::llround(double(t) * tickMs));
        port.advanceTo(nowMs);
        clips.advanceTo(nowMs);
        sim.tick(o.deltaTime, o.deltaTime * double(t));
        recorder.afterTick(t);
    }

    if (!o.save.isEmpty()) {
        QString error;
        if (!saveFileAtomically(o.save, writeDocument(sim.circuit(), read.declaration), &error))
            return failure(4, QStringLiteral("cannot save %1: %2").arg(o.save, error));
    }

    if (!o.audioOut.isEmpty()) {
        QString error;
        if (!OfflineRenderer().renderToWav(log.events(), o.audioOut, &error))
            return failure(4, QStringLiteral("cannot render %1: %2").arg(o.audioOut, error));
    }

    sim.setSound(nullptr);
    RunnerResult r;
    r.report = recorder.report(o.ticks, notes);
    r.report[QStringLiteral("events")] = eventsJson(log.events(), tickMs);
    return r;
}
