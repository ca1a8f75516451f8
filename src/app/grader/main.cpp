// vevuza-grade: grades a class's submissions against a teacher's check file,
// headless, one simulator per worker thread.
#include "data_folder.h"
#include "document/text_files.h"
#include "grading/grade_report.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QString usage() {
    return QStringLiteral(
        "Usage: vevuza-grade CHECK_FILE SUBMISSIONS_FOLDER [-o OUTPUT_FOLDER] [options]\n"
        "\n"
        "Runs every submission in SUBMISSIONS_FOLDER headless and checks it against\n"
        "CHECK_FILE (JSON; see the user guide's grading chapter). A submission is a\n"
        "subfolder holding one .dps circuit and one .txt program, or NAME.dps and\n"
        "NAME.txt side by side; a program alone runs on the check file's circuit.\n"
        "Writes report.csv and report.html to OUTPUT_FOLDER (default: the current\n"
        "folder) and prints a summary.\n"
        "\n"
        "Options:\n"
        "  -o, --output FOLDER  where report.csv and report.html go\n"
        "  --threads N          worker threads (default: one per core)\n"
        "  --help               this text\n"
        "\n"
        "Exit status: 0 when every submission was graded, whatever the grades;\n"
        "2 bad arguments; 3 unreadable or invalid check file or folder;\n"
        "4 a report could not be written.\n");
}

void print(FILE *f, const QString &s) {
    const QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), f);
}

int badArguments(const QString &message) {
    print(stderr, QStringLiteral("vevuza-grade: %1\n\n%2").arg(message, usage()));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QStringList positional;
    QString output = QStringLiteral(".");
    int threads = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--help" || a == u"-h") {
            print(stdout, usage());
            return 0;
        }
        if (a == u"-o" || a == u"--output" || a == u"--threads") {
            if (i + 1 >= args.size())
                return badArguments(QStringLiteral("%1 needs a value").arg(a));
            const QString v = args[++i];
            if (a == u"--threads") {
                bool ok = false;
                threads = v.toInt(&ok);
                if (!ok || threads < 1 || threads > 256)
                    return badArguments(
                        QStringLiteral("--threads expects 1 to 256, got '%1'").arg(v));
            } else {
                output = v;
            }
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return badArguments(QStringLiteral("unknown option %1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        return badArguments(QStringLiteral("expected CHECK_FILE and SUBMISSIONS_FOLDER"));

    GradingPlan plan;
    QString error;
    if (!loadCheckFile(positional[0], &plan, &error)) {
        print(stderr, QStringLiteral("vevuza-grade: %1\n").arg(error));
        return 3;
    }
    plan.voiceDir = programDataFolder();
    std::vector<Submission> submissions;
    if (!findSubmissions(positional[1], &submissions, &error)) {
        print(stderr, QStringLiteral("vevuza-grade: %1\n").arg(error));
        return 3;
    }
    if (!QDir().mkpath(output)) {
        print(stderr, QStringLiteral("vevuza-grade: 不能创建输出文件夹 %1\n").arg(output));
        return 4;
    }

    const std::vector<SubmissionResult> results = gradeAll(plan, submissions, threads);
    const QDir out(output);
    for (const auto &[name, bytes] :
         {std::pair{QStringLiteral("report.csv"), gradesCsv(plan, results)},
          std::pair{QStringLiteral("report.html"), gradesHtml(plan, results)}}) {
        if (!saveFileAtomically(out.filePath(name), bytes, &error)) {
            print(stderr,
                  QStringLiteral("vevuza-grade: 不能写 %1：%2\n").arg(out.filePath(name), error));
            return 4;
        }
    }
    print(stdout, gradesSummary(plan, results));
    print(stdout, QStringLiteral("报告：%1、%2\n")
                      .arg(QDir::toNativeSeparators(out.filePath(QStringLiteral("report.csv"))),
                           QDir::toNativeSeparators(out.filePath(QStringLiteral("report.html")))));
    return 0;
}
