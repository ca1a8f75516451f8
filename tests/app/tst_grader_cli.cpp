// vevuza-grade as a teacher runs it: trying an answer before a class is graded,
// and a class folder with the reports written into it (the default "-o .")
// and a feedback page per student.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Found from the build folder at compile time, so the program has to be built before this test
// runs.
const QString Grader = QStringLiteral(VEVUZA_BUILD_DIR "/../src/app/vevuza-grade");
const QString Exercise = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/grading/blink");

// A code of -1 means that the program did not start or did not finish. No test expects it, so such
// a run always fails the comparison.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the program without a shell, so arguments arrive exactly as given. An empty folder means
// the test's own working directory. While it waits, QProcess collects both output channels, so a
// long report cannot block the program on a full pipe.
Run grade(const QStringList &args, const QString &folder = QString()) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(Grader, args);
    Run r;
    // A batch that stalls on a pipe or a device never finishes: the wait fails.
    if (!p.waitForFinished(60000)) {
        // The second wait lets the killed process end before QProcess is destroyed. Its partial
        // output is dropped, and the code stays -1.
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Copies visible files and folders, recursively. QFile::copy does not overwrite and its result is
// not looked at, so the target should be new.
void copyFolder(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QFileInfo &f :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyFolder(f.filePath(), to + u'/' + f.fileName());
        else
            QFile::copy(f.filePath(), to + u'/' + f.fileName());
    }
}
} // namespace

// Each case starts the real program and judges it by its exit code, its output and the files it
// leaves. The codes used here: 0 for a passed answer or a graded class, 1 for an answer that fails
// or cannot run, 2 for a bad option, 3 for input that cannot be read.
class TestGraderCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tryShowsWhatEachCheckSaw_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        // A fragment the output must contain. The wrong answer's row stops after "看到：", so what
        // was measured is left open.
        QTest::addColumn<QString>("shown");
        QTest::newRow("a right answer")
            << "submissions/alice" << 0 << "✔ PB0闪烁\n    要求：第 200～2000 拍 PB0";
        QTest::newRow("a wrong answer, as a pair of files")
            << "submissions/bob.txt" << 1
            << "✘ PB0闪烁\n    要求：第 200～2000 拍 PB0 的每个完整周期"
               "：周期 100～110 拍，占空比 45～55%\n    看到：";
        QTest::newRow("an answer without its circuit")
            << "submissions/dave.txt" << 1 << "不能运行：没有交电路（.dps 文件）";
    }
    void tryShowsWhatEachCheckSaw() {
        QFETCH(QString, answer);
        QFETCH(int, code);
        QFETCH(QString, shown);
        const Run r = grade({QStringLiteral("--try"), Exercise + u'/' + answer,
                             Exercise + QStringLiteral("/check.json")});
        QCOMPARE(r.code, code);
        QVERIFY2(r.out.contains(shown), qPrintable(r.out + r.err));
    }

    // Puts entries into a class folder that are no ordinary submissions, and expects the batch to
    // finish, count them as failed and write only inside the folder.
    void hostileClassIsGradedIntoItsOwnFolder() {
        QTemporaryDir tmp;
        const QString cls = tmp.filePath(QStringLiteral("class"));
        copyFolder(Exercise + QStringLiteral("/submissions"), cls);
        const QString victim = tmp.filePath(QStringLiteral("victim.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("the teacher's file\n");
        v.close();
        const QByteArray c = QFile::encodeName(cls);
        // The link takes the report's default name and points outside the class folder. A program
        // that wrote through it would overwrite the teacher's file.
        QVERIFY(::symlink(QFile::encodeName(victim).constData(), (c + "/report.csv").constData()) ==
                0);
        // Reading this to its end would never finish.
        QVERIFY(::symlink("/dev/zero", (c + "/zero.dps").constData()) == 0);
        // Opening a pipe that has no writer blocks, so this entry has to be recognised before it
        // is opened.
        QVERIFY(::mkfifo((c + "/pipe.txt").constData(), 0644) == 0);
        // The name holds terminal sequences that clear the screen; the check for 0x1b below makes
        // sure that neither output repeats them.
        QVERIFY(::mkdir((c + "/\x1b[2J\x1b[H").constData(), 0755) == 0);

        const Run r = grade({Exercise + QStringLiteral("/check.json"), QStringLiteral("."),
                             QStringLiteral("--feedback")},
                            cls);
        // Grading worked, so the code is 0 although seven submissions failed.
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("共 8 份作业：通过 1 份，未通过 7 份")),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains(QChar(0x1b)) && !r.err.contains(QChar(0x1b)));
        // report.csv is taken by the link, so the report moves to the next free name and says so.
        QVERIFY2(r.err.contains(QStringLiteral("报告写在 report-2.csv")), qPrintable(r.err));
        QFile back(victim);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("the teacher's file\n"));
        // The link itself must also remain, not be replaced by a report.
        QVERIFY(QFileInfo(cls + QStringLiteral("/report.csv")).isSymLink());
        QFile csv(cls + QStringLiteral("/report-2.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The byte order mark lets a spreadsheet read the Chinese headings as UTF-8; the line ends
        // in CR LF.
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF作业,通过,PB0闪烁,原因\r\n"));
        // One page per submission, the unreadable ones included: 8, as in the summary.
        QCOMPARE(QDir(cls + QStringLiteral("/反馈")).entryList(QDir::Files).size(), 8);

        // Graded again into the same folder: the feedback folder is not taken
        // for a student's, and the earlier report is replaced.
        const Run again = grade({Exercise + QStringLiteral("/check.json"), QStringLiteral("."),
                                 QStringLiteral("--plain-csv")},
                                cls);
        // Still 8 submissions: counting the feedback folder would make it 9.
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.startsWith(QStringLiteral("共 8 份作业")), qPrintable(again.out));
        QFile plain(cls + QStringLiteral("/report-2.csv"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        // The same file now starts with the plain heading, which shows that it was rewritten and
        // that this form has no byte order mark.
        QVERIFY(plain.readAll().startsWith("submission,passed,"));
    }

    void argumentsAndCheckFilesAreJudgedInChinese_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--fast")} << 2 << "不认识的选项 --fast";
        QTest::newRow("check file that is a device")
            << QStringList{QStringLiteral("/dev/zero"), QStringLiteral(".")} << 3
            << "读不了检查文件 /dev/zero：是设备文件，不是普通文件";
        QTest::newRow("missing class folder")
            << QStringList{Exercise + QStringLiteral("/check.json"), QStringLiteral("/nonexistent")}
            << 3 << "找不到作业文件夹 /nonexistent";
    }
    void argumentsAndCheckFilesAreJudgedInChinese() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // An empty folder to run in, so "." exists in the device row and the error there comes
        // from the check file.
        QTemporaryDir tmp;
        const Run r = grade(args, tmp.path());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_MAIN(TestGraderCli)
#include "tst_grader_cli.moc"
