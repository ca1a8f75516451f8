/*
 * Collects submissions from a folder and grades each by running its program in a headless session
 * while an observer evaluates the plan's checks. findSubmissions only records paths and folder
 * problems; whether a missing circuit or program matters is decided in gradeSubmission. Failures
 * there become a result with a reason and every check failed, so callers need no separate error
 * path. gradeAll hands submissions to workers through a shared counter, and each worker writes
 * only the result slot it drew.
 */
#include "grading/grading.h"

#include "basic/program_checker.h"
#include "document/dps_reader.h"
#include "document/text_files.h"
#include "sim/headless_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace {

// The grader holds no speech clips (they belong to the audio layer), so a clip
// lasts this long; it only matters to programs that wait for the talking clock.
constexpr qint64 ClipLengthMs = 700;
// Bigger "programs" are not something a student typed; reading them would only
// cost memory.
constexpr qint64 MaxProgramBytes = 1 << 20;

// Ignores case, so LAB.DPS counts as a circuit too.
bool hasSuffix(const QFileInfo &f, const char *suffix) {
    return f.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// Looks at files directly in the folder and ignores other suffixes. A lone circuit or a lone
// program is no problem here, because the plan may supply the circuit itself.
Submission fromFolder(const QFileInfo &dir) {
    Submission s;
    s.name = dir.fileName();
    const QFileInfoList files = QDir(dir.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name);
    QStringList circuits, programs;
    for (const QFileInfo &f : files) {
        if (hasSuffix(f, "dps")) circuits << f.absoluteFilePath();
        if (hasSuffix(f, "txt")) programs << f.absoluteFilePath();
    }
    if (circuits.size() > 1 || programs.size() > 1)
        s.problem = QStringLiteral("文件夹里有 %1 个 .dps 和 %2 个 .txt 文件，不知道用哪一个")
                        .arg(circuits.size())
                        .arg(programs.size());
    else if (circuits.isEmpty() && programs.isEmpty())
        s.problem = QStringLiteral("文件夹里没有 .dps 或 .txt 文件");
    // With several candidates the first by name is stored as well, but gradeSubmission returns on
    // the problem before using it.
    if (!circuits.isEmpty()) s.circuit = circuits.front();
    if (!programs.isEmpty()) s.program = programs.front();
    return s;
}

} // namespace

bool findSubmissions(const QString &folder, std::vector<Submission> *out, QString *error) {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable()) {
        *error = QStringLiteral("找不到作业文件夹 %1").arg(folder);
        return false;
    }
    std::vector<Submission> found;
    QMap<QString, Submission> pairs; // NAME.dps and NAME.txt directly in the folder
    for (const QFileInfo &f :
         dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // Tested before the suffix, so a folder whose name ends in .dps is still read as a folder.
        if (f.isDir()) {
            found.push_back(fromFolder(f));
        } else if (hasSuffix(f, "dps") || hasSuffix(f, "txt")) {
            // The key is the name up to the last dot, so lab.v2.dps and lab.v2.txt meet under
            // lab.v2. The first of the two creates the entry and the second fills in the other
            // path.
            Submission &s = pairs[f.completeBaseName()];
            s.name = f.completeBaseName();
            (hasSuffix(f, "dps") ? s.circuit : s.program) = f.absoluteFilePath();
        }
    }
    for (const Submission &s : pairs) found.push_back(s);
    // Folders were added before the pairs, and the stable sort keeps that order when a folder and
    // a pair share a name.
    std::stable_sort(found.begin(), found.end(),
                     [](const Submission &a, const Submission &b) { return a.name < b.name; });
    *out = std::move(found);
    return true;
}

// With no checks in the plan, a submission passes simply by having run.
bool SubmissionResult::passed() const {
    return reason.isEmpty() && std::all_of(outcomes.begin(), outcomes.end(),
                                           [](const CheckOutcome &o) { return o.passed; });
}

QStringList programFindings(const QStringList &editorLines, bool microcontrollerPlaced) {
    // What the student sees before "开始", so the teacher reads the same words.
    QStringList out;
    for (const ProgramFinding &f : checkProgram(editorLines, microcontrollerPlaced))
        out << formatFinding(f);
    return out;
}

SubmissionResult gradeSubmission(const GradingPlan &plan, const Submission &sub) {
    SubmissionResult r;
    r.name = sub.name;
    // Sized before the first early return, so even a submission that never runs has one outcome
    // per check and its report columns line up.
    r.outcomes.resize(plan.checks.size());
    // Overwrites all outcomes, so a run cut off by the time limit keeps none of its partial
    // checks. Findings and ticksRun gathered so far stay in the result.
    const auto broken = [&](const QString &reason) {
        r.reason = reason;
        for (CheckOutcome &o : r.outcomes) o = {false, QStringLiteral("没有运行")};
        return r;
    };
    if (!sub.problem.isEmpty()) return broken(sub.problem);

    HeadlessSession session(
        plan.deltaTime, plan.timeOfDay, [](const QString &) { return ClipLengthMs; },
        plan.voiceDir);
    Simulator &sim = session.simulator();
    DpsReadResult read;
    if (plan.studentCircuit()) {
        if (sub.circuit.isEmpty()) return broken(QStringLiteral("没有交电路（.dps 文件）"));
        read = loadDocument(sub.circuit, sim.circuit());
    } else {
        read = readDocument(plan.circuitBytes, sim.circuit(), plan.circuitPath);
    }
    if (!read.ok()) return broken(QStringLiteral("电路打不开：%1").arg(read.error));

    if (sub.program.isEmpty()) return broken(QStringLiteral("没有交程序（.txt 文件）"));
    // Checked before reading, so an oversized file is never loaded. A file of exactly 1048576
    // bytes is still accepted.
    if (QFileInfo(sub.program).size() > MaxProgramBytes)
        return broken(QStringLiteral("程序文件超过 1 MB，不像是 VAREDUD 程序"));
    QByteArray bytes;
    QString error;
    if (!readWholeFile(sub.program, &bytes, &error))
        return broken(QStringLiteral("程序读不出来：%1").arg(error));
    const QStringList program = decodeProgramText(bytes);
    const bool mcu = sim.circuit().mcu() != nullptr;
    // Done before the microcontroller test, so the report shows the findings even when the program
    // cannot be started.
    r.findings = programFindings(program, mcu);
    if (!mcu) return broken(QStringLiteral("电路里没有单片机，程序不能运行"));

    sim.run(program);
    if (!sim.runState().running)
        return broken(QStringLiteral("程序没有开始运行：第一条程序行应当是 0 REM \"VAREDUD\""));
    session.setActions(plan.actions, program);
    CheckObserver observer(plan, session);
    QElapsedTimer wall;
    wall.start();
    const qint64 limitMs = qint64(plan.maxSeconds * 1000.0);
    for (qint64 t = 1; t <= plan.ticks; ++t) {
        session.step(t);
        observer.afterTick(t);
        r.ticksRun = t;
        // The clock is read once every 256 ticks to keep its cost out of the loop. A run may thus
        // overshoot the limit by up to 255 ticks, and a plan shorter than 256 ticks never meets
        // it.
        if ((t & 255) == 0 && wall.elapsed() > limitMs)
            return broken(QStringLiteral("运行超过 %1 秒，只跑到第 %2 拍（共 %3 拍）")
                              .arg(plan.maxSeconds)
                              .arg(t)
                              .arg(plan.ticks));
    }
    r.outcomes = observer.outcomes();
    return r;
}

std::vector<SubmissionResult> gradeAll(const GradingPlan &plan,
                                       const std::vector<Submission> &submissions, int threads,
                                       const std::function<void(int)> &progress) {
    // Full size from the start: the vector must not grow while workers write to different elements
    // without a lock.
    std::vector<SubmissionResult> results(submissions.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < submissions.size(); i = next++) {
            try {
                results[i] = gradeSubmission(plan, submissions[i]);
            } catch (const std::exception &e) {
                // Out of memory in one run must not lose the others.
                results[i] = SubmissionResult{};
                results[i].name = submissions[i].name;
                results[i].reason =
                    QStringLiteral("运行出错：%1").arg(QString::fromLocal8Bit(e.what()));
                results[i].outcomes.assign(plan.checks.size(), {false, QStringLiteral("没有运行")});
            }
            // The increment gives each finished submission its own count, but workers may report 5
            // before 4. The callback can run on several threads at once and, being outside the try
            // block, must not throw.
            const int n = ++done;
            if (progress) progress(n);
        }
    };
    // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound of 1.
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // No more workers than submissions: 3 submissions with 8 threads use 3. An empty list still
    // gives 1, and that worker returns at once.
    threads = int(
        std::min<std::size_t>(std::size_t(threads), std::max<std::size_t>(1, submissions.size())));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread runs work() too.
    for (int k = 1; k < threads; ++k) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    return results;
}
