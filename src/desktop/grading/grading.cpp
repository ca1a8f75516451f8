/*
 * Turns handed-in circuit and program files into graded results. findSubmissions lists the class
 * folder, settles links through resolve and builds rows of paths and problems; submissionAt does
 * the same for a single answer. gradeSubmission then reads the files, loads a circuit into its own
 * headless simulator, starts the program and steps it tick by tick while a CheckObserver watches.
 * gradeAll spreads these runs over threads that take the next index from a shared counter and
 * write to separate result slots. A difficulty travels as text, from Submission::problem to
 * SubmissionResult::reason, so the other submissions can go on.
 */
#include "grading/grading.h"

#include "basic/program_checker.h"
#include "document/dps_reader.h"
#include "document/text_files.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "sim/headless_session.h"

#include "grading/safe_files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The grader holds no speech clips (they belong to the audio layer), so a clip
// lasts this long; it only matters to programs that wait for the talking clock.
constexpr qint64 ClipLengthMs = 700;

enum class Suffix { None, Circuit, Program };

// The length test asks for at least one byte before the suffix: "a.dps" has 5 and passes, a bare
// ".dps" does not. Lower-casing lets "A.DPS" count as a circuit too.
Suffix suffixOf(const QByteArray &name) {
    if (name.size() < 5) return Suffix::None;
    const QByteArray tail = name.right(4).toLower();
    return tail == ".dps" ? Suffix::Circuit : tail == ".txt" ? Suffix::Program : Suffix::None;
}

struct Entry {
    QByteArray name;
    struct stat st {}; // of the entry itself, links not followed
};

// The entries of a folder, raw names, hidden ones left out.
bool listFolder(const QByteArray &path, std::vector<Entry> *out, int *err) {
    DIR *d = ::opendir(path.constData());
    if (!d) {
        *err = errno;
        return false;
    }
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        Entry entry;
        entry.name = QByteArray(e->d_name);
        // Taken without following links, because resolve has to see that an entry is a link. An
        // entry that has gone since it was listed is passed over.
        if (::fstatat(::dirfd(d), e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        out->push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

// The file or folder an entry stands for, with its status. A link is followed
// only while it stays inside the class folder `root`: a link elsewhere would
// show the teacher's own files in a report. Empty with `problem` otherwise.
QByteArray resolve(const QByteArray &root, const QByteArray &path, const Entry &e, struct stat *st,
                   QString *problem) {
    if (!S_ISLNK(e.st.st_mode)) {
        *st = e.st;
        return path;
    }
    char *real = ::realpath(path.constData(), nullptr);
    if (!real) {
        *problem = errno == ENOENT ? QStringLiteral("是断开的链接（指向的东西不存在）")
                                   : QStringLiteral("是打不开的链接：%1").arg(errorText(errno));
        return QByteArray();
    }
    const QByteArray target(real);
    std::free(real);
    // The added slash ends the prefix at a folder boundary: with root /work/class1, a target
    // /work/class10/a.txt is refused. A link to the root itself is refused as well, so the class
    // folder cannot turn up as its own submission.
    if (!target.startsWith(root + '/')) {
        *problem = QStringLiteral("是指向作业文件夹以外的链接，没有读");
        return QByteArray();
    }
    if (::stat(target.constData(), st) != 0) {
        *problem = errorText(errno);
        return QByteArray();
    }
    return target;
}

QString entryProblem(const QByteArray &name, const QString &problem) {
    return displayName(name) + u' ' + problem;
}

// A row for an entry that cannot be anyone's work as it stands.
Submission problemRow(const QByteArray &name, const QString &problem) {
    Submission s;
    s.name = displayName(name);
    s.problem = entryProblem(name, problem);
    return s;
}

// `root` is the boundary for links and `path` the folder to list: findSubmissions passes the class
// folder as `root`, submissionAt the same folder for both. The row is called `name`, so a linked
// folder keeps the name of its link.
Submission fromFolder(const QByteArray &root, const QByteArray &path, const QByteArray &name) {
    Submission s;
    s.name = displayName(name);
    std::vector<Entry> entries;
    int err = 0;
    if (!listFolder(path, &entries, &err)) {
        s.problem = QStringLiteral("文件夹打不开：%1").arg(errorText(err));
        return s;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    QList<QByteArray> circuits, programs;
    QStringList problems;
    for (const Entry &e : entries) {
        const Suffix suffix = suffixOf(e.name);
        if (suffix == Suffix::None) continue;
        struct stat st {};
        QString problem;
        const QByteArray file = resolve(root, path + '/' + e.name, e, &st, &problem);
        if (file.isEmpty()) {
            problems << entryProblem(e.name, problem);
        } else if (!S_ISREG(st.st_mode)) {
            problems << entryProblem(
                e.name,
                QStringLiteral("是%1，不是普通文件，没有读").arg(specialKindName(st.st_mode)));
        } else {
            (suffix == Suffix::Circuit ? circuits : programs) << file;
        }
    }
    // A problem entry outranks the counts. With a.dps, b.dps and c.txt the counts are 2 and 1,
    // which is refused because nothing tells which circuit was meant. One file alone passes here;
    // gradeSubmission reports what is missing for the plan.
    if (!problems.isEmpty())
        s.problem = problems.join(QStringLiteral("；"));
    else if (circuits.size() > 1 || programs.size() > 1)
        s.problem = QStringLiteral("文件夹里有 %1 个 .dps 和 %2 个 .txt 文件，不知道用哪一个")
                        .arg(circuits.size())
                        .arg(programs.size());
    else if (circuits.isEmpty() && programs.isEmpty())
        s.problem = QStringLiteral("文件夹里没有 .dps 或 .txt 文件");
    // Filled in even beside a problem; gradeSubmission looks at the problem first and then reads
    // neither file.
    if (!circuits.isEmpty()) s.circuit = circuits.front();
    if (!programs.isEmpty()) s.program = programs.front();
    return s;
}

// NAME.dps and NAME.txt directly in the class folder, before they are one row.
struct Pair {
    bool isFolder = false;
    QByteArray rawName;
    Submission s;
    // Gathered while the entries are read and joined into s.problem at the end. Folder rows leave
    // it empty, as fromFolder has already set theirs.
    QStringList problems;
};

// Rows that would read alike are told apart: a folder and a NAME.txt of the
// same name, or two names in different code pages that decode alike.
void makeNamesDistinct(std::vector<Pair> &rows) {
    // Names are counted before any is changed. A folder "li" beside li.txt becomes "li/" while the
    // file row stays "li"; two file rows that both read "li" become "li" and "li（2）", numbered in
    // the order of the sorted rows.
    QHash<QString, int> count;
    for (const Pair &p : rows) ++count[p.s.name];
    for (Pair &p : rows)
        if (p.isFolder && count.value(p.s.name) > 1) p.s.name += u'/';
    QHash<QString, int> seen;
    for (Pair &p : rows) {
        const int n = ++seen[p.s.name];
        if (n > 1) p.s.name += QStringLiteral("（%1）").arg(n);
    }
}

} // namespace

QByteArray Submission::path(const QString &p) {
    return QFile::encodeName(p);
}

bool findSubmissions(const QString &folder, std::vector<Submission> *out, QString *error,
                     const QList<QByteArray> &skip) {
    const QByteArray given = QFile::encodeName(folder);
    char *real = ::realpath(given.constData(), nullptr);
    struct stat st {};
    if (!real || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::free(real);
        *error = QStringLiteral("找不到作业文件夹 %1").arg(escapeControls(folder));
        return false;
    }
    // The resolved path, not the one given: resolve compares link targets with it as a text
    // prefix, and those come from realpath with all links removed.
    const QByteArray root(real);
    std::free(real);
    std::vector<Entry> entries;
    int err = 0;
    if (!listFolder(root, &entries, &err)) {
        *error =
            QStringLiteral("作业文件夹 %1 打不开：%2").arg(escapeControls(folder), errorText(err));
        return false;
    }
    std::vector<Pair> rows;
    // Holds indexes rather than pointers, because the rows may move when the vector grows. Keys
    // are raw bytes, so two names that merely decode alike stay separate rows.
    std::map<QByteArray, std::size_t> pairs; // by NAME
    const auto pairFor = [&](const QByteArray &base) -> Pair & {
        const auto it = pairs.find(base);
        if (it != pairs.end()) return rows[it->second];
        pairs.emplace(base, rows.size());
        rows.push_back({false, base, {displayName(base), {}, {}, {}}, {}});
        return rows.back();
    };
    for (const Entry &e : entries) {
        if (skip.contains(e.name)) continue;
        const QByteArray path = root + '/' + e.name;
        const Suffix suffix = suffixOf(e.name);
        QString problem;
        struct stat target {};
        const QByteArray file = resolve(root, path, e, &target, &problem);
        // An entry without a known suffix is work if it leads to a folder. A folder named x.dps
        // does not come here: it goes to the pair "x" below and is reported as not being a regular
        // file.
        if (suffix == Suffix::None) {
            if (!file.isEmpty() && S_ISDIR(target.st_mode))
                rows.push_back({true, e.name, fromFolder(root, file, e.name), {}});
            else if (!file.isEmpty() && S_ISREG(target.st_mode))
                continue; // notes, archives, earlier reports: not handed-in work
            else
                rows.push_back(
                    {true,
                     e.name,
                     problemRow(e.name, file.isEmpty() ? problem
                                                       : QStringLiteral("是%1，不是作业")
                                                             .arg(specialKindName(target.st_mode))),
                     {}});
            continue;
        }
        // Both suffixes are four bytes long, so wang.dps and wang.txt both give "wang" and share a
        // row. The base is compared byte for byte: Wang.dps and wang.txt make two rows.
        Pair &p = pairFor(e.name.chopped(4));
        QByteArray &slot = suffix == Suffix::Circuit ? p.s.circuit : p.s.program;
        if (file.isEmpty())
            p.problems << entryProblem(e.name, problem);
        else if (!S_ISREG(target.st_mode))
            p.problems << entryProblem(
                e.name,
                QStringLiteral("是%1，不是普通文件，没有读").arg(specialKindName(target.st_mode)));
        else if (!slot.isEmpty())
            p.problems << QStringLiteral("有两个 %1 文件（只差大小写），不知道用哪一个")
                              .arg(suffix == Suffix::Circuit ? QStringLiteral(".dps")
                                                             : QStringLiteral(".txt"));
        else
            slot = file;
    }
    for (Pair &p : rows)
        if (!p.problems.isEmpty()) p.s.problem = p.problems.join(QStringLiteral("；"));
    std::stable_sort(rows.begin(), rows.end(), [](const Pair &a, const Pair &b) {
        return a.s.name != b.s.name ? a.s.name < b.s.name : a.rawName < b.rawName;
    });
    makeNamesDistinct(rows);
    out->clear();
    for (Pair &p : rows) out->push_back(std::move(p.s));
    return true;
}

Submission submissionAt(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        const QByteArray real = QFile::encodeName(info.canonicalFilePath());
        return fromFolder(real, real, QFile::encodeName(info.fileName()));
    }
    Submission s;
    // completeBaseName drops just the last suffix: "lab.1.txt" gives "lab.1", whose partner is
    // "lab.1.dps". Either of the two files can therefore be named in `path`.
    s.name = escapeControls(info.completeBaseName());
    const QString base = info.absolutePath() + u'/' + info.completeBaseName();
    for (const auto &[suffix, slot] : {std::pair{QStringLiteral(".dps"), &s.circuit},
                                       std::pair{QStringLiteral(".txt"), &s.program}})
        if (QFileInfo::exists(base + suffix)) *slot = QFile::encodeName(base + suffix);
    if (s.circuit.isEmpty() && s.program.isEmpty())
        s.problem = QStringLiteral("找不到 %1").arg(escapeControls(path));
    return s;
}

// Findings and action notes do not count against a submission. A plan without checks passes
// whatever ran, since all_of is true for an empty list.
bool SubmissionResult::passed() const {
    return reason.isEmpty() && std::all_of(outcomes.begin(), outcomes.end(),
                                           [](const CheckOutcome &o) { return o.passed; });
}

QStringList programFindings(const QStringList &editorLines, bool microcontrollerPlaced) {
    // What the student sees before "开始", so the teacher reads the same words.
    QStringList out;
    for (const ProgramFinding &f : checkProgram(stdTexts(editorLines), microcontrollerPlaced))
        out << qtText(formatFinding(f));
    return out;
}

SubmissionResult gradeSubmission(const GradingPlan &plan, const Submission &sub) {
    // The wall-time bound covers everything from here: reading the files too.
    QElapsedTimer wall;
    wall.start();
    const qint64 limitMs = qint64(plan.maxSeconds * 1000.0);
    SubmissionResult r;
    r.name = sub.name;
    r.outcomes.resize(plan.checks.size());
    // The way out for a submission that cannot be graded: it sets the reason and fails every
    // check, including those the observer has already seen pass, so a partial run earns nothing.
    // Findings, action notes and ticksRun gathered so far stay in the result.
    const auto broken = [&](const QString &reason) {
        r.reason = reason;
        for (CheckOutcome &o : r.outcomes) o = {false, QStringLiteral("没有运行")};
        return r;
    };
    const auto overTime = [&](qint64 tick) {
        return broken(tick == 0 ? QStringLiteral("读文件超过 %1 秒，没有运行").arg(plan.maxSeconds)
                                : QStringLiteral("运行超过 %1 秒，只跑到第 %2 拍（共 %3 拍）")
                                      .arg(plan.maxSeconds)
                                      .arg(tick)
                                      .arg(plan.ticks));
    };
    if (!sub.problem.isEmpty()) return broken(sub.problem);
    const auto fileName = [](const QByteArray &path) {
        return displayName(path.mid(path.lastIndexOf('/') + 1));
    };

    HeadlessSession session(
        plan.deltaTime, coreTime(plan.timeOfDay), [](const std::string &) { return ClipLengthMs; },
        voiceFilesIn(plan.voiceDir));
    Simulator &sim = session.simulator();
    DpsReadResult read;
    QString problem;
    if (plan.studentCircuit()) {
        if (sub.circuit.isEmpty()) return broken(QStringLiteral("没有交电路（.dps 文件）"));
        QByteArray circuit;
        if (!readRegularFile(sub.circuit, MaxCircuitBytes, &circuit, &problem, &wall, limitMs))
            return broken(QStringLiteral("电路打不开：%1 %2").arg(fileName(sub.circuit), problem));
        read = readDocument(circuit.toStdString(), sim.circuit(), stdText(fileName(sub.circuit)));
    } else {
        read =
            readDocument(plan.circuitBytes.toStdString(), sim.circuit(), stdText(plan.circuitPath));
    }
    if (!read.ok())
        return broken(
            QStringLiteral("电路打不开：%1").arg(qtText(read.error).replace(u'\n', u' ')));

    if (sub.program.isEmpty()) return broken(QStringLiteral("没有交程序（.txt 文件）"));
    QByteArray bytes;
    if (!readRegularFile(sub.program, MaxProgramBytes, &bytes, &problem, &wall, limitMs))
        return broken(QStringLiteral("程序读不出来：%1 %2").arg(fileName(sub.program), problem));
    // readRegularFile watches the clock just while it reads; this also catches the time spent on
    // loading the circuit.
    if (wall.elapsed() > limitMs) return overTime(0);
    const QStringList program = decodeProgramText(bytes);
    const bool mcu = sim.circuit().mcu() != nullptr;
    // Taken before the microcontroller test, so the findings reach the result even when the
    // program cannot run.
    r.findings = programFindings(program, mcu);
    if (!mcu) return broken(QStringLiteral("电路里没有单片机，程序不能运行"));

    // On the teacher's circuit the check file was refused already if an action
    // named a part it lacks; only a student's circuit can differ.
    if (plan.studentCircuit())
        for (const ScriptedAction &a : plan.actions) {
            const QString note = actionProblem(sim.circuit(), a);
            if (!note.isEmpty()) r.actionNotes << note;
        }
    sim.run(stdTexts(program));
    if (!sim.runState().running)
        return broken(QStringLiteral("程序没有开始运行：第一条程序行应当是 0 REM \"VAREDUD\""));
    session.setActions(plan.actions, stdTexts(program));
    CheckObserver observer(plan, session);
    for (qint64 t = 1; t <= plan.ticks; ++t) {
        session.step(t);
        observer.afterTick(t);
        r.ticksRun = t;
        // The clock is read at ticks 16, 32, 48 and so on, so a run can pass the limit by some
        // steps before it stops, and one that ends between two readings keeps its outcomes.
        // ticksRun is set first and matches the tick named in the reason.
        if ((t & 15) == 0 && wall.elapsed() > limitMs) return overTime(t);
    }
    r.outcomes = observer.outcomes();
    return r;
}

std::vector<SubmissionResult> gradeAll(const GradingPlan &plan,
                                       const std::vector<Submission> &submissions, int threads,
                                       const std::function<void(int)> &progress) {
    // Sized up front and not resized while the workers run: each index belongs to one worker, so
    // the writes need no lock and the results keep the submission order.
    std::vector<SubmissionResult> results(submissions.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < submissions.size(); i = next++) {
            // An exception that left a worker's function would end the whole program through
            // std::terminate.
            try {
                results[i] = gradeSubmission(plan, submissions[i]);
            } catch (const std::exception &e) {
                // Out of memory in one run must not lose the others.
                results[i] = SubmissionResult{};
                results[i].name = submissions[i].name;
                results[i].reason =
                    dynamic_cast<const std::bad_alloc *>(&e)
                        ? QStringLiteral("运行出错：内存不够")
                        : QStringLiteral("运行出错：%1")
                              .arg(escapeControls(QString::fromLocal8Bit(e.what())));
                results[i].outcomes.assign(plan.checks.size(), {false, QStringLiteral("没有运行")});
            }
            // The counts are unique, but workers may deliver them out of order and several calls
            // can overlap, so `progress` must be thread-safe. It runs outside the try and must not
            // throw.
            const int n = ++done;
            if (progress) progress(n);
        }
    };
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // No more workers than submissions: 8 threads for 3 submissions become 3, and an empty list
    // gives 1, whose loop ends at once.
    threads = int(
        std::min<std::size_t>(std::size_t(threads), std::max<std::size_t>(1, submissions.size())));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too: 4 threads means 3 in the pool.
    for (int k = 1; k < threads; ++k) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    return results;
}
