#include "runner.h"

#include "circuit/circuit.h"
#include "data_folder.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "document/text_files.h"
#include "offline_renderer.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "qt_document_files.h"
#include "qt_trace_export.h"
#include "runner_report.h"
#include "sim/headless_session.h"
#include "sim/trace_export.h"
#include "wav_clip.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {
RunnerResult failure(int code, const QString &message) {
    RunnerResult r;
    r.exitCode = code;
    r.error = message;
    return r;
}

// A pipe or a device (`--csv /dev/stdout`, a FIFO another tool reads) takes the
// output as a stream. Renaming a finished file over it, as a regular file is
// replaced, would swap the node for a regular file nobody reads, and cannot
// work at all for a descriptor's name. /dev and /proc names are streamed even
// when they lead to a regular file, as with a shell redirection behind
// /dev/stdout.
bool isStreamTarget(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return false;
    if (!info.isFile()) return true;
    const QString where = info.absoluteFilePath();
    return where.startsWith(u"/dev/") || where.startsWith(u"/proc/");
}

// The descriptor a path names (/dev/stdout, /dev/fd/N, /proc/self/fd/N), -1
// for any other path.
int namedDescriptor(const QString &path) {
    if (path == u"/dev/stdout") return 1;
    if (path == u"/dev/stderr") return 2;
    static const QRegularExpression fd(QStringLiteral("^/(?:dev|proc/self)/fd/(\\d{1,6})$"));
    const QRegularExpressionMatch m = fd.match(path);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool streamTo(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error) {
    QFile out;
    // A descriptor's own name is written through the descriptor itself, not
    // opened again: reopening a regular file behind it (`> out.txt`) would
    // start at its beginning, and the report printed after it would then
    // overwrite what was written.
    const int fd = namedDescriptor(path);
    const bool open = fd >= 0 ? out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
                              : (out.setFileName(path), out.open(QIODevice::WriteOnly));
    if (open && write(out) && out.flush()) return true;
    *error = out.errorString();
    return false;
}

bool streamBytes(const QString &path, const QByteArray &bytes, QString *error) {
    return streamTo(
        path, [&](QIODevice &out) { return out.write(bytes) == bytes.size(); }, error);
}
} // namespace

RunnerResult runRunner(const RunnerOptions &o) {
    HeadlessSession session(
        o.deltaTime, o.timeOfDay,
        [](const std::string &n) { return wavHeaderDurationMs(readClipResource(qtText(n))); },
        voiceFilesIn(programDataFolder()));
    Simulator &sim = session.simulator();
    const double tickMs = o.deltaTime * 1000.0;

    const DpsReadResult read = loadDocument(o.circuit, sim.circuit());
    if (!read.ok()) return failure(3, qtText(read.error));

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
    if (!read.notice().empty()) notes.append(qtText(read.notice()));
    for (const RunnerWatch &w : o.watches)
        if (!sim.circuit().pinAt(w.part, w.pin))
            notes.append(QStringLiteral("--watch %1:%2 names no pin").arg(w.part).arg(w.pin));

    // Breakpoints belong to editor lines: every line that holds this number.
    std::set<int> breakLines;
    std::set<qint32> named;
    for (int i = 0; i < program.size(); ++i) {
        qint32 number = 0;
        if (ProgramTable::ParseProgramLine(ProgramTable::FoldFullWidth(stdText(program[i])),
                                           &number) == LineValid &&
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
    if (!o.program.isEmpty()) sim.run(stdTexts(program));

    // Several actions at one tick run in command-line order.
    session.setActions(o.actions, stdTexts(program));
    for (qint64 t = 1; t <= o.ticks; ++t) {
        session.step(t);
        recorder.afterTick(t);
    }
    notes.append(qtTexts(session.actionNotes()));

    if (!o.save.isEmpty()) {
        QString error;
        const QByteArray document =
            QByteArray::fromStdString(writeDocument(sim.circuit(), read.declaration));
        if (isStreamTarget(o.save) ? !streamBytes(o.save, document, &error)
                                   : !saveFileAtomically(o.save, document, &error))
            return failure(4, QStringLiteral("cannot save %1: %2").arg(o.save, error));
    }

    if (!o.audioOut.isEmpty()) {
        QString error;
        const OfflineRenderer renderer;
        const std::vector<SoundEvent> &events = session.soundLog().events();
        bool written = false;
        if (!isStreamTarget(o.audioOut)) {
            written = renderer.renderToWav(events, o.audioOut, &error);
        } else if (!renderer.ok()) {
            error = renderer.error();
        } else {
            const RenderedAudio audio = renderer.render(events);
            written = streamBytes(
                o.audioOut, encodeStereoWav(audio.sampleRate, audio.left, audio.right), &error);
        }
        if (!written)
            return failure(4, QStringLiteral("cannot render %1: %2").arg(o.audioOut, error));
    }

    for (const auto &[path, format] :
         {std::pair{o.csv, ExportFormat::Csv}, std::pair{o.vcd, ExportFormat::Vcd}}) {
        if (path.isEmpty()) continue;
        QString error;
        const ExportSource source = recordingSource(sim, o.deltaTime);
        if (!isStreamTarget(path)) {
            if (!exportRecording(path, format, source, &error)) return failure(4, error);
            continue;
        }
        const auto write = [&](QIODevice &out) {
            DeviceExportWriter writer(out);
            return writeRecording(writer, format, source);
        };
        if (!streamTo(path, write, &error))
            return failure(4, QStringLiteral("无法写入文件 %1：%2").arg(path, error));
    }
    RunnerResult r;
    r.report = recorder.report(o.ticks, notes);
    r.report[QStringLiteral("events")] = eventsJson(session.soundLog().events(), tickMs);
    return r;
}
