// A class folder put together by students who want to stall the grader, hide
// from it, read the teacher's files through it or make it overwrite them: every
// entry ends up on a row of its own, honest work beside it is still graded,
// and nothing outside the class folder is read into a report or written.
#include "grading/grade_report.h"
#include "grading/safe_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Examples = QStringLiteral(VEVUZA_SOURCE_DIR "/examples");
// Stands in both files of the outside folder. The first test searches the finished CSV and HTML
// for these exact bytes, so the line must not get into a report by another route.
const QByteArray Secret = "SECRET-LINE of the teacher's own file";

// Gives the same characters in another byte form: "张三" takes four bytes in GB18030 and six in
// UTF-8, and the four are not valid UTF-8.
QByteArray gbk(const QString &s) {
    return QStringEncoder("GB18030").encode(s);
}

// A path that cannot be opened and an empty file both give an empty array, so a comparison against
// empty content does not show that the file exists.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the path as raw bytes and goes through POSIX calls, since a QString cannot carry each byte
// sequence a Linux file name may hold. An existing file is emptied first; a failed open or a short
// write gives false.
bool put(const QByteArray &path, const QByteArray &bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

// Creates an empty file and stretches it with truncate. The added range reads as zeros and, on
// file systems with sparse files, takes up almost no disk space, so a 200 MB case stays cheap.
bool sparse(const QByteArray &path, qint64 size) {
    return put(path, QByteArray()) && ::truncate(path.constData(), size) == 0;
}

// Every file under `dir` with its content, links as their targets: what the
// grader must leave as it was.
QStringList snapshot(const QString &dir) {
    QStringList out;
    // System brings in fifos and broken links, Hidden the dot files. Without them, a dangling link
    // newly made in the folder would not show up in the comparison. Linked folders are listed but
    // not entered.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Content is kept as hex so that arbitrary bytes survive in a string: a file holding "AB"
        // ends in "=4142". A folder cannot be read as a file and leaves just its path and "=".
        out << f.filePath() + u'=' +
                   (f.isSymLink() ? f.symLinkTarget()
                                  : QString::fromLatin1(readAll(f.filePath()).toHex()));
    }
    // Directory order is not guaranteed, so two snapshots can be compared as lists only once
    // sorted.
    out.sort();
    return out;
}

// A class folder and, beside it, a folder standing for the teacher's files.
struct Class {
    // Must stay the first member: members are initialized in declaration order, and both paths
    // below are built from this one.
    QTemporaryDir tmp;
    QByteArray dir = QFile::encodeName(tmp.filePath(QStringLiteral("class")));
    QByteArray outside = QFile::encodeName(tmp.filePath(QStringLiteral("teacher")));
    // Alice's files from the blink example serve as the honest work. The planted entries reuse
    // them, so where a row fails, the cause is how the entry is stored and not the answer in it.
    QByteArray circuit =
        readAll(Examples + QStringLiteral("/grading/blink/submissions/alice/circuit.dps"));
    QByteArray program =
        readAll(Examples + QStringLiteral("/grading/blink/submissions/alice/program.txt"));

    Class() {
        ::mkdir(dir.constData(), 0755);
        ::mkdir(outside.constData(), 0755);
        put(outside + "/secret.txt", Secret + "\n");
        put(outside + "/secret.dps", Secret + "\n");
        folder("alice", circuit, program);
    }
    // Qt's own removal cannot spell names in other code pages.
    ~Class() {
        ::nftw(
            QFile::encodeName(tmp.path()).constData(),
            [](const char *p, const struct stat *, int, FTW *) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // The name is appended as it stands, so it may hold a slash, as "bob/circuit.dps" does.
    QByteArray at(const QByteArray &name) const { return dir + '/' + name; }
    // Makes a submission stored as a folder. The two file names can be replaced, which the case
    // with GB18030 file names uses.
    void folder(const QByteArray &name, const QByteArray &dps, const QByteArray &txt,
                const QByteArray &dpsName = "circuit.dps",
                const QByteArray &txtName = "program.txt") {
        ::mkdir(at(name).constData(), 0755);
        put(at(name) + '/' + dpsName, dps);
        put(at(name) + '/' + txtName, txt);
    }
    // Makes a submission stored as two loose files with one stem. Pair "a" gives a.dps and a.txt,
    // expected on a single row.
    void pair(const QByteArray &name) {
        put(at(name + ".dps"), circuit);
        put(at(name + ".txt"), program);
    }
    // The target is stored unchecked. A relative one resolves from the class folder, so "alice"
    // reaches her folder while "nowhere" leads to nothing.
    void link(const QByteArray &name, const QByteArray &target) {
        ::symlink(target.constData(), at(name).constData());
    }
};

// Adds one kind of entry beside alice. The strings must match the first column of the test data:
// an unknown one plants nothing, and the test then fails because a row is missing.
void plant(Class &c, const QString &what) {
    if (what == u"gbk folder") {
        c.folder(gbk(QStringLiteral("张三")), c.circuit, c.program);
    } else if (what == u"gbk file names") {
        c.folder("wang", c.circuit, c.program, gbk(QStringLiteral("电路.dps")),
                 gbk(QStringLiteral("程序.txt")));
    } else if (what == u"gbk pair") {
        c.pair(gbk(QStringLiteral("李四")));
    } else if (what == u"bytes no code page reads") {
        // Neither UTF-8 nor GB18030 has a character starting with 0xff, so the expected name falls
        // back to written-out bytes.
        c.folder("\xff\xfe", c.circuit, c.program);
    } else if (what == u"terminal controls") {
        // Printed raw, these sequences would clear the terminal, move the cursor to its top corner
        // and leave "all passed" there.
        c.folder("x\x1b[2J\x1b[Hall passed", c.circuit, c.program);
    } else if (what == u"line break and bidi override") {
        // The literal is split because a hex escape takes in as many hex digits as follow: "cba"
        // would otherwise become part of \xae. The three bytes before the split are U+202E.
        c.pair("a\nb\xe2\x80\xae"
               "cba");
    } else if (what == u"link out to a file") {
        // The circuit is real and just the program leads out, so the row has to name the .txt
        // file.
        put(c.at("evil.dps"), c.circuit);
        c.link("evil.txt", c.outside + "/secret.txt");
    } else if (what == u"link out to a folder") {
        c.link("out", c.outside);
    } else if (what == u"link to /dev/zero") {
        // Reading /dev/zero does not reach an end, so a grader that read this circuit to its end
        // would hang.
        c.link("zero.dps", "/dev/zero");
        put(c.at("zero.txt"), c.program);
    } else if (what == u"link in a folder leading out") {
        ::mkdir(c.at("bob").constData(), 0755);
        put(c.at("bob/circuit.dps"), c.circuit);
        ::symlink((c.outside + "/secret.txt").constData(), c.at("bob/program.txt").constData());
    } else if (what == u"broken link") {
        c.link("gone", "nowhere");
    } else if (what == u"link inside the folder") {
        c.link("alias", "alice");
    } else if (what == u"fifo as a program") {
        // A plain open of a fifo for reading blocks until a writer appears, and none does here.
        // The file type has to be known before a blocking open.
        put(c.at("pipe.dps"), c.circuit);
        ::mkfifo(c.at("pipe.txt").constData(), 0644);
    } else if (what == u"fifo alone") {
        ::mkfifo(c.at("fifo").constData(), 0644);
    } else if (what == u"fifo in a folder") {
        ::mkdir(c.at("f").constData(), 0755);
        put(c.at("f/c.dps"), c.circuit);
        ::mkfifo(c.at("f/p.txt").constData(), 0644);
    } else if (what == u"200 MB sparse circuit") {
        // 200 << 20 is 209,715,200 bytes, which the expected reason shows as 200.0 MB against a
        // limit of 8.0 MB.
        sparse(c.at("big.dps"), 200 << 20);
        put(c.at("big.txt"), c.program);
    } else if (what == u"2 MB program") {
        put(c.at("long.dps"), c.circuit);
        sparse(c.at("long.txt"), 2 << 20);
    } else if (what == u"folder named like a program") {
        ::mkdir(c.at("d.txt").constData(), 0755);
    } else if (what == u"folder and pair of one name") {
        // The constructor already made the folder alice, so two submissions now claim one name.
        // The expected rows tell them apart as "alice" and "alice/".
        c.pair("alice");
    } else if (what == u"links to the report files") {
        // The first link has an existing target and the second has none. A report written through
        // them would change one file or create another, and the snapshot shows either.
        c.link("report.csv", c.outside + "/secret.txt");
        c.link("report.html", c.outside + "/created-by-grader.html");
    }
}

} // namespace

// The first test takes a planted folder through the whole chain: finding submissions, grading,
// building both reports and writing them. The second looks at OutputFolder alone with something
// already at the report's name, and the third at displayName alone. Each takes its cases from the
// _data slot of the same name, and each case of the first two builds its own Class, so nothing
// carries over.
class TestHostileClass : public QObject {
    Q_OBJECT
private slots:
    void everyEntryIsARowAndNothingOutsideIsTouched_data();
    void everyEntryIsARowAndNothingOutsideIsTouched();
    void reportsNeverGoThroughWhatIsAtTheirName_data();
    void reportsNeverGoThroughWhatIsAtTheirName();
    void namesAreShownReadablyAndInert_data();
    void namesAreShownReadablyAndInert();
};

void TestHostileClass::everyEntryIsARowAndNothingOutsideIsTouched_data() {
    QTest::addColumn<QString>("plant");
    // "NAME|REASON" per row besides alice's; an empty reason: graded, passed.
    QTest::addColumn<QStringList>("rows");
    const auto row = [](const char *r) { return QStringList{QString::fromUtf8(r)}; };

    QTest::newRow("gbk folder") << "gbk folder" << row("张三|");
    QTest::newRow("gbk file names") << "gbk file names" << row("wang|");
    QTest::newRow("gbk pair") << "gbk pair" << row("李四|");
    // The doubled backslashes make the expected name eight printable characters, not the two raw
    // bytes.
    QTest::newRow("bytes no code page reads") << "bytes no code page reads" << row("\\xff\\xfe|");
    QTest::newRow("terminal controls") << "terminal controls" << row("x\\x1b[2J\\x1b[Hall passed|");
    QTest::newRow("line break and bidi override")
        << "line break and bidi override" << row("a\\x0ab\\u202ecba|");
    QTest::newRow("link out to a file")
        << "link out to a file" << row("evil|evil.txt 是指向作业文件夹以外的链接，没有读");
    QTest::newRow("link out to a folder")
        << "link out to a folder" << row("out|out 是指向作业文件夹以外的链接");
    QTest::newRow("link to /dev/zero")
        << "link to /dev/zero" << row("zero|zero.dps 是指向作业文件夹以外的链接");
    QTest::newRow("link in a folder leading out")
        << "link in a folder leading out" << row("bob|program.txt 是指向作业文件夹以外的链接");
    QTest::newRow("broken link") << "broken link" << row("gone|gone 是断开的链接");
    // A link that stays within the class folder is followed and graded under its own name, hence
    // the empty reason.
    QTest::newRow("link inside the folder") << "link inside the folder" << row("alias|");
    QTest::newRow("fifo as a program")
        << "fifo as a program" << row("pipe|pipe.txt 是命名管道（FIFO），不是普通文件，没有读");
    QTest::newRow("fifo alone") << "fifo alone" << row("fifo|fifo 是命名管道（FIFO），不是作业");
    QTest::newRow("fifo in a folder") << "fifo in a folder" << row("f|p.txt 是命名管道（FIFO）");
    QTest::newRow("200 MB sparse circuit")
        << "200 MB sparse circuit"
        << row("big|电路打不开：big.dps 文件有 200.0 MB，超过 8.0 MB 的上限，没有读");
    QTest::newRow("2 MB program")
        << "2 MB program" << row("long|程序读不出来：long.txt 文件有 2.0 MB，超过 1.0 MB 的上限");
    // The row is named "d": the .txt ending is dropped although the entry is a folder.
    QTest::newRow("folder named like a program")
        << "folder named like a program" << row("d|d.txt 是文件夹，不是普通文件");
    QTest::newRow("folder and pair of one name")
        << "folder and pair of one name" << QStringList{QStringLiteral("alice/|")};
    QTest::newRow("links to the report files")
        << "links to the report files"
        << QStringList{QStringLiteral("report.csv|report.csv 是指向作业文件夹以外的链接"),
                       QStringLiteral("report.html|report.html 是断开的链接")};
}

void TestHostileClass::everyEntryIsARowAndNothingOutsideIsTouched() {
    QFETCH(QString, plant);
    QFETCH(QStringList, rows);
    Class c;
    ::plant(c, plant);
    // Taken after planting and before grading, so a difference found at the end comes from the
    // code under test.
    const QStringList teacherBefore = snapshot(QFile::decodeName(c.outside));

    GradingPlan plan;
    QString error;
    QVERIFY2(loadCheckFile(Examples + QStringLiteral("/grading/blink/check.json"), &plan, &error),
             qPrintable(error));
    std::vector<Submission> subs;
    QVERIFY2(findSubmissions(QFile::decodeName(c.dir), &subs, &error), qPrintable(error));
    const std::vector<SubmissionResult> results = gradeAll(plan, subs, 2);
    // The reports go into the class folder itself, as with the default "-o .".
    OutputFolder out;
    QVERIFY2(out.open(QFile::decodeName(c.dir), &error), qPrintable(error));
    const QByteArray csv = gradesCsv(plan, results), html = gradesHtml(plan, results);
    // Checks for a non-empty name, not for "report.csv": write returns the name it used, and that
    // is another one when a link already sits there.
    QVERIFY2(!out.write(QStringLiteral("report.csv"), csv, &error).isEmpty(), qPrintable(error));
    QVERIFY2(!out.write(QStringLiteral("report.html"), html, &error).isEmpty(), qPrintable(error));

    QStringList seen;
    for (const SubmissionResult &r : results)
        seen << r.name + u'|' + (r.passed() ? QString() : r.reason);
    QStringList expected = rows;
    expected << QStringLiteral("alice|");
    // Together with the search below, the equal count rules out surplus rows, which the search
    // alone would miss.
    QCOMPARE(seen.size(), expected.size());
    for (const QString &e : expected) {
        // Splits at the first bar: "gone|gone 是断开的链接" gives the name "gone" and the rest as
        // reason. "alice/|" gives an empty reason.
        const QString name = e.section(u'|', 0, 0), reason = e.section(u'|', 1);
        // The bar belongs to the prefix, so looking for "alice" does not stop at the row
        // "alice/|".
        const auto it = std::find_if(seen.begin(), seen.end(),
                                     [&](const QString &s) { return s.startsWith(name + u'|'); });
        // A failed check leaves the function, so the iterator is not dereferenced below when the
        // row is missing.
        QVERIFY2(it != seen.end(),
                 qPrintable(name + QStringLiteral(" missing from ") + seen.join(u';')));
        if (reason.isEmpty())
            QCOMPARE(*it, name + u'|');
        else
            QVERIFY2(it->contains(reason), qPrintable(*it));
    }
    QCOMPARE(snapshot(QFile::decodeName(c.outside)), teacherBefore);
    // The snapshot proves nothing outside was written; this shows that the teacher's text was not
    // carried into a report.
    QVERIFY(!csv.contains(Secret) && !html.contains(Secret));
    // The cast matters where char is signed: a UTF-8 byte such as 0xe5 would count as -27 and
    // fail. Tabs are refused too.
    for (const QByteArray &report : {csv, html})
        for (char b : report) QVERIFY(uchar(b) >= 0x20 || b == '\r' || b == '\n');
}

void TestHostileClass::reportsNeverGoThroughWhatIsAtTheirName_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("used"); // the name the report is written under

    QTest::newRow("nothing") << "nothing"
                             << "report.csv";
    QTest::newRow("an earlier report") << "regular file"
                                       << "report.csv";
    // A hard link is a regular file, so the name is used again. The teacher's copy shares its
    // content, so the new report must replace the directory entry instead of being written into
    // the file.
    QTest::newRow("a hard link to a teacher's file") << "hard link"
                                                     << "report.csv";
    // For links, fifos and folders the entry is left in place and the report moves on to the next
    // numbered name.
    QTest::newRow("a link to a teacher's file") << "link out"
                                                << "report-2.csv";
    QTest::newRow("a dangling link") << "dangling link"
                                     << "report-2.csv";
    QTest::newRow("a fifo") << "fifo"
                            << "report-2.csv";
    QTest::newRow("a folder") << "folder"
                              << "report-2.csv";
}

void TestHostileClass::reportsNeverGoThroughWhatIsAtTheirName() {
    QFETCH(QString, existing);
    QFETCH(QString, used);
    Class c;
    // At most one of the conditions below holds; "nothing" matches none and leaves the name free.
    const QByteArray target = c.at("report.csv");
    if (existing == u"regular file") put(target, "old report");
    if (existing == u"hard link")
        ::link((c.outside + "/secret.txt").constData(), target.constData());
    if (existing == u"link out")
        ::symlink((c.outside + "/secret.txt").constData(), target.constData());
    // The target does not exist, so a write that followed the link would create made.csv and
    // change the snapshot.
    if (existing == u"dangling link")
        ::symlink((c.outside + "/made.csv").constData(), target.constData());
    if (existing == u"fifo") ::mkfifo(target.constData(), 0644);
    if (existing == u"folder") ::mkdir(target.constData(), 0755);
    const QStringList teacherBefore = snapshot(QFile::decodeName(c.outside));

    OutputFolder out;
    QString error;
    QVERIFY(out.open(QFile::decodeName(c.dir), &error));
    QCOMPARE(out.write(QStringLiteral("report.csv"), "new report", &error), used);
    // Reads under the name that was used. In the fifo case that is report-2.csv, so this read does
    // not block.
    QCOMPARE(readAll(QFile::decodeName(c.at(used.toUtf8()))), QByteArray("new report"));
    QCOMPARE(snapshot(QFile::decodeName(c.outside)), teacherBefore);
    // No temporary file is left behind.
    QCOMPARE(QDir(QFile::decodeName(c.dir))
                 .entryList(QDir::Hidden | QDir::Files | QDir::System)
                 .filter(QStringLiteral(".tmp")),
             QStringList());
}

void TestHostileClass::namesAreShownReadablyAndInert_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("utf-8") << QByteArray("张三") << QStringLiteral("张三");
    // Other bytes than the row above, but the same text is expected.
    QTest::newRow("gb18030") << gbk(QStringLiteral("张三")) << QStringLiteral("张三");
    // Just the unreadable byte is written out; the letter before it stays as it is.
    QTest::newRow("neither") << QByteArray("a\xff") << QStringLiteral("a\\xff");
    QTest::newRow("escape sequence")
        << QByteArray("\x1b]0;x\x07") << QStringLiteral("\\x1b]0;x\\x07");
    // The bytes c2 9b are valid UTF-8 for U+009B, which some terminals take as the start of a
    // control sequence, so valid encoding is not enough. The literal is split to keep "2" out of
    // the hex escape.
    QTest::newRow("c1 control") << QByteArray("a\xc2\x9b"
                                              "2J")
                                << QStringLiteral("a\\x9b2J");
    // Delete lies above the space character, so a test for codes below 0x20 would not catch it.
    QTest::newRow("delete") << QByteArray("a\x7f") << QStringLiteral("a\\x7f");
    QTest::newRow("right-to-left override") << QByteArray("txt.\xe2\x80\xae"
                                                          "exe")
                                            << QStringLiteral("txt.\\u202eexe");
}

void TestHostileClass::namesAreShownReadablyAndInert() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QCOMPARE(displayName(raw), shown);
}

QTEST_MAIN(TestHostileClass)
#include "tst_hostile_class.moc"
