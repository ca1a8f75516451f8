// vevuza-grade: grades a class's submissions against a teacher's check file,
// headless, one simulator per worker thread.
#include "data_folder.h"
#include "grading/grade_report.h"
#include "grading/safe_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <cstdio>

namespace {

// Beside the reports in the output folder; never taken for a submission.
const QString FeedbackFolder = QStringLiteral("反馈");

// The exit codes at the end of this text are the ones the functions below return, and the option
// list mirrors the parsing loop in main, so change them together.
QString usage() {
    return QStringLiteral(
        "用法：vevuza-grade 检查文件 作业文件夹 [-o 报告文件夹] [选项]\n"
        "      vevuza-grade --try 答案 检查文件\n"
        "\n"
        "按检查文件（JSON，写法见使用指南的“批改作业”一章）逐份运行作业文件夹里的\n"
        "作业并检查。一份作业是一个子文件夹（一个 .dps 电路和一个 .txt 程序），或者\n"
        "并排的 姓名.dps 和 姓名.txt；检查文件指定了电路时，只交程序也可以。\n"
        "在报告文件夹（默认是当前文件夹）里写出 report.csv 和 report.html，并打印汇总。\n"
        "\n"
        "选项：\n"
        "  -o, --output 文件夹   报告写到哪里\n"
        "  --threads N           同时运行几份作业（默认每个处理器核一份）\n"
        "  --feedback            另为每个学生写一页反馈，放在报告文件夹的“反馈”里\n"
        "  --plain-csv           report.csv 用旧的写法：不带 BOM，英文表头，yes/no\n"
        "  --try 答案 检查文件   先用教师自己的答案（一个文件夹，或 .txt/.dps 文件）试评，\n"
        "                        逐项打印检查看到的结果，不写报告\n"
        "  -h, --help            显示这段说明\n"
        "\n"
        "退出码：0 批改完成（与成绩无关；--try 时答案全部通过）；1 --try 的答案未通过；\n"
        "2 参数不对；3 检查文件或作业文件夹读不了或写得不对；4 报告写不出来。\n");
}

// Encodes for the terminal's locale and writes by byte count. Flushing on each call keeps stdout
// and stderr in call order when both reach the same terminal.
void print(FILE *f, const QString &s) {
    const QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), f);
    std::fflush(f);
}

int badArguments(const QString &message) {
    print(stderr, QStringLiteral("vevuza-grade：%1\n\n%2").arg(message, usage()));
    return 2;
}

// Hands the code back unchanged, so a caller can report and return in one statement.
int fail(int code, const QString &message) {
    print(stderr, QStringLiteral("vevuza-grade：%1\n").arg(message));
    return code;
}

// The meaning of positional depends on tryAnswer: check file then class folder for grading, answer
// then check file for a trial. main ensures there are exactly two before either function indexes
// them. A threads value of 0 means the option was not given, since the parser accepts only 1 to
// 256.
struct Options {
    QStringList positional;
    QString output = QStringLiteral(".");
    int threads = 0;
    bool feedback = false;
    bool tryAnswer = false;
    CsvForm csv = CsvForm::Spreadsheet;
};

// Writes one file into `folder`, telling the teacher when its usual name was
// taken by something the grader does not write into.
bool writeReport(OutputFolder &folder, const QString &name, const QByteArray &bytes,
                 QStringList *written) {
    QString error;
    // Empty means failure; otherwise it is the name really used, which may differ from the one
    // asked for.
    const QString used = folder.write(name, bytes, &error);
    if (used.isEmpty()) {
        fail(4, error);
        return false;
    }
    if (used != name)
        print(stderr, QStringLiteral("vevuza-grade：%1 里的 %2 不是普通文件（可能是链接），"
                                     "没有动它；报告写在 %3\n")
                          .arg(escapeControls(folder.path()), name, used));
    if (written) written->append(folder.path() + u'/' + used);
    return true;
}

// Writes no files: the result goes to stdout, and the exit code separates a failed answer (1) from
// an unreadable check file (3).
int tryAnswer(const Options &o) {
    GradingPlan plan;
    QString error;
    if (!loadCheckFile(o.positional[1], &plan, &error)) return fail(3, error);
    plan.voiceDir = programDataFolder();
    const SubmissionResult r = gradeSubmission(plan, submissionAt(o.positional[0]));
    print(stdout, tryReport(plan, r));
    return r.passed() ? 0 : 1;
}

int gradeClass(const Options &o) {
    GradingPlan plan;
    QString error;
    if (!loadCheckFile(o.positional[0], &plan, &error)) return fail(3, error);
    plan.voiceDir = programDataFolder();
    // When the reports go into the class folder, the grader's own feedback
    // folder there is not a student's.
    QList<QByteArray> skip;
    // Only skipped when both folders are the same; in a separate class folder, a subfolder of that
    // name still counts as a submission.
    if (sameFolder(o.output, o.positional[1])) skip << FeedbackFolder.toUtf8();
    std::vector<Submission> submissions;
    if (!findSubmissions(o.positional[1], &submissions, &error, skip)) return fail(3, error);
    OutputFolder out;
    // Opened before grading, so an unusable output folder ends the run before any submission is
    // simulated.
    if (!out.open(o.output, &error)) return fail(4, error);

    const std::vector<SubmissionResult> results = gradeAll(plan, submissions, o.threads);
    QStringList written;
    // A failed CSV stops the HTML from being tried. writeReport has already printed the reason, so
    // only the code is returned.
    if (!writeReport(out, QStringLiteral("report.csv"), gradesCsv(plan, results, o.csv),
                     &written) ||
        !writeReport(out, QStringLiteral("report.html"), gradesHtml(plan, results), &written))
        return 4;
    if (o.feedback) {
        OutputFolder pages;
        QString used;
        if (!out.openSubfolder(FeedbackFolder, &pages, &used, &error)) return fail(4, error);
        QSet<QString> taken;
        for (const SubmissionResult &r : results) {
            const QString first = feedbackFileName(r.name);
            QString name = first;
            // Names are compared in lower case, so pages differing only in case don't overwrite
            // each other on a case-insensitive file system. If "Li.html" is taken, "li.html" tries
            // alternative 2, then 3, each built from the first name so that suffixes don't pile
            // up.
            for (int n = 2; taken.contains(name.toLower()); ++n) name = alternative(first, n);
            taken.insert(name.toLower());
            if (!writeReport(pages, name, feedbackHtml(plan, r), nullptr)) return 4;
        }
        // One entry stands for all the pages, which is why they were written with a null list.
        written << pages.path() + QStringLiteral("/（每个学生一页）");
    }
    print(stdout, gradesSummary(plan, results));
    print(stdout,
          QStringLiteral("报告：%1\n").arg(escapeControls(written.join(QStringLiteral("、")))));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Must exist before arguments() is read and before programDataFolder() asks for the
    // executable's folder.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--help" || a == u"-h") {
            print(stdout, usage());
            return 0;
        }
        if (a == u"-o" || a == u"--output" || a == u"--threads") {
            if (i + 1 >= args.size()) return badArguments(QStringLiteral("%1 后面要有值").arg(a));
            // Advancing i consumes the value, so the loop doesn't see it again as an option or a
            // positional.
            const QString v = args[++i];
            if (a == u"--threads") {
                bool ok = false;
                o.threads = v.toInt(&ok);
                // Text that isn't a number, or overflows an int, clears ok.
                if (!ok || o.threads < 1 || o.threads > 256)
                    return badArguments(
                        QStringLiteral("--threads 应当是 1 到 256，而不是“%1”").arg(v));
            } else {
                o.output = v;
            }
        } else if (a == u"--feedback") {
            o.feedback = true;
        } else if (a == u"--plain-csv") {
            o.csv = CsvForm::Plain;
        } else if (a == u"--try") {
            // Takes no value itself; its two operands are collected as positionals, so other
            // options may stand between them.
            o.tryAnswer = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // A lone "-" is not treated as an option and falls through to the positionals.
            return badArguments(QStringLiteral("不认识的选项 %1").arg(escapeControls(a)));
        } else {
            o.positional << a;
        }
    }
    // Checked after the loop because --try may come last, and it decides which message fits.
    if (o.positional.size() != 2)
        return badArguments(o.tryAnswer ? QStringLiteral("--try 要有答案和检查文件")
                                        : QStringLiteral("要有检查文件和作业文件夹"));
    return o.tryAnswer ? tryAnswer(o) : gradeClass(o);
}
