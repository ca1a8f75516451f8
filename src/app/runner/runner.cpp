#include "runner.h"

#include "circuit/circuit.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "document/text_files.h"
#include "offline_renderer.h"
#include "runner_report.h"
#include "sim/headless_session.h"
#include "sim/trace_export.h"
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
} // namespace

RunnerResult runRunner(const RunnerOptions &o) {
    HeadlessSession session(
        o.deltaTime, o.timeOfDay,
        [](const QString &n) { return wavHeaderDurationMs(readClipResource(n)); },
        QCoreApplication::applicationDirPath());
    Simulator &sim = session.simulator();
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

    // Several actions at one tick run in command-line order.
    session.setActions(o.actions, program);
    for (qint64 t = 1; t <= o.ticks; ++t) {
        session.step(t);
        recorder.afterTick(t);
    }
    notes.append(session.actionNotes());

    if (!o.save.isEmpty()) {
        QString error;
        if (!saveFileAtomically(o.save, writeDocument(sim.circuit(), read.declaration), &error))
            return failure(4, QStringLiteral("cannot save %1: %2").arg(o.save, error));
    }

    if (!o.audioOut.isEmpty()) {
        QString error;
        if (!OfflineRenderer().renderToWav(session.soundLog().events(), o.audioOut, &error))
            return failure(4, QStringLiteral("cannot render %1: %2").arg(o.audioOut, error));
    }

    for (const auto &[path, format] :
         {std::pair{o.csv, ExportFormat::Csv}, std::pair{o.vcd, ExportFormat::Vcd}}) {
        if (path.isEmpty()) continue;
        QString error;
        if (!exportRecording(path, format, recordingSource(sim, o.deltaTime), &error))
            return failure(4, error);
    }
    RunnerResult r;
    r.report = recorder.report(o.ticks, notes);
    r.report[QStringLiteral("events")] = eventsJson(session.soundLog().events(), tickMs);
    return r;
}
