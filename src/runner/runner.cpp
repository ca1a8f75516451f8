/*
 * Carries one run from options to result. It reads the circuit into the session's simulator,
 * decodes the program, sets breakpoints, presses Run and steps the ticks, then writes the
 * requested outputs and builds the report. Files, text decoding and audio go through the host. A
 * failure returns at once with code 3 for input or 4 for output and leaves the report text empty.
 */
#include "runner.h"

#include "circuit/circuit.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "runner_report.h"
#include "sim/headless_session.h"
#include "sim/trace_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace {
RunnerResult failure(int code, std::string message) {
    RunnerResult r;
    r.exitCode = code;
    r.error = std::move(message);
    return r;
}
} // namespace

RunnerResult runRunner(const RunnerOptions &o, RunnerHost &host) {
    // Both callbacks hold the host by reference, so it must outlive the session. The seconds since
    // midnight split by integer division: 45296 gives 12, 754 % 60 = 34 and 56, thus 12:34:56.
    HeadlessSession session(
        o.deltaTime, ClockTime(o.timeOfDay / 3600, o.timeOfDay / 60 % 60, o.timeOfDay % 60),
        [&host](const std::string &name) { return host.clipLengthMs(name); },
        [&host](int number) { return host.voiceFile(number); });
    Simulator &sim = session.simulator();
    const double tickMs = o.deltaTime * 1000.0;

    std::string circuitBytes, error;
    if (!host.readFile(o.circuit, &circuitBytes, &error))
        return failure(3, fmt::format("无法读取单片机仿真文件{}：\n{}", o.circuit, error));
    const DpsReadResult read = readDocument(circuitBytes, sim.circuit(), o.circuit);
    if (!read.ok()) return failure(3, read.error);

    std::vector<std::string> program;
    if (!o.program.empty()) {
        std::string bytes;
        if (!host.readFile(o.program, &bytes, &error))
            return failure(3, fmt::format("cannot read the program {}: {}", o.program, error));
        program = host.decodeProgram(bytes);
    }

    // Notes do not stop the run; they end up in the report beside its results.
    std::vector<std::string> notes;
    if (const std::string notice = read.notice(); !notice.empty()) notes.push_back(notice);
    for (const RunnerWatch &w : o.watches)
        if (!sim.circuit().pinAt(w.part, w.pin))
            notes.push_back(fmt::format("--watch {}:{} names no pin", w.part, w.pin));

    // Breakpoints belong to editor lines: every line that holds this number.
    std::set<int> breakLines;
    std::set<std::int32_t> named;
    // Editor rows count from 1, so a match at program[3] breaks on row 4. Two rows with the same
    // number both get a breakpoint, while `named` keeps the number once to find the requests that
    // matched nothing.
    for (std::size_t i = 0; i < program.size(); ++i) {
        std::int32_t number = 0;
        if (ProgramTable::parseProgramLine(ProgramTable::foldFullWidth(program[i]), &number) ==
                LineValid &&
            std::find(o.breaks.begin(), o.breaks.end(), number) != o.breaks.end()) {
            breakLines.insert(int(i) + 1);
            named.insert(number);
        }
    }
    sim.setBreakpoints(breakLines);
    for (std::int32_t line : o.breaks)
        if (!named.count(line))
            notes.push_back(fmt::format("--break {} names no program line", line));

    // The recorder keeps references to the simulator and the options, so both must stay alive
    // until report() below.
    RunnerRecorder recorder(sim, o);
    if (!o.program.empty()) sim.run(program);

    // Several actions at one tick run in command-line order.
    session.setActions(o.actions, program);
    for (std::int64_t t = 1; t <= o.ticks; ++t) {
        session.step(t);
        recorder.afterTick(t);
    }
    for (const std::string &note : session.actionNotes()) notes.push_back(note);

    if (!o.save.empty() &&
        !host.writeOutput(o.save, writeDocument(sim.circuit(), read.declaration), &error))
        return failure(4, fmt::format("cannot save {}: {}", o.save, error));

    if (!o.audioOut.empty() && !host.renderAudio(session.soundLog().events(), o.audioOut, &error))
        return failure(4, fmt::format("cannot render {}: {}", o.audioOut, error));

    for (const auto &[path, format] :
         {std::pair{o.csv, ExportFormat::Csv}, std::pair{o.vcd, ExportFormat::Vcd}}) {
        if (path.empty()) continue;
        // Taken after the last tick, because the source points into the simulator's traces instead
        // of owning points.
        const ExportSource source = recordingSource(sim, o.deltaTime);
        StringExportWriter buffer;
        writeRecording(buffer, format, source);
        if (!host.writeOutput(path, buffer.text, &error))
            return failure(4, fmt::format("无法写入文件 {}：{}", path, error));
    }
    JsonValue report = recorder.report(o.ticks, notes);
    report["events"] = eventsJson(session.soundLog().events(), tickMs);
    RunnerResult r;
    r.json = report.toJson();
    return r;
}
