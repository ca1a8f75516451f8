// The grader end to end: check files, a class's folder of submissions graded on
// worker threads, every check type on real example circuits, and the reports.
#include "document/text_files.h"
#include "grading/grade_report.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Both macros must expand to string literals, since QStringLiteral joins the adjacent literals at
// compile time. Changing either folder means a rebuild, and the working directory the test is
// started from does not matter.
const QString Examples = QStringLiteral(VEVUZA_SOURCE_DIR "/examples");
const QString Fixtures = QStringLiteral(VEVUZA_TEST_DATA "/core/fixtures/grading");

// A load error is only printed as a warning and the plan comes back as it then stands. A test that
// depends on the checks should verify they are there, as gradesAClassFolder does; otherwise a
// broken check file shows up later as a puzzling mismatch.
GradingPlan loadPlan(const QString &path) {
    GradingPlan plan;
    QString error;
    if (!loadCheckFile(path, &plan, &error)) qWarning() << error;
    return plan;
}

// A folder that cannot be searched gives a warning, and grading goes on with whatever was found.
// Callers compare the rows exactly, so the results must keep the order of the submissions even
// though they are graded on worker threads.
std::vector<SubmissionResult> gradeFolder(const GradingPlan &plan, const QString &folder) {
    std::vector<Submission> subs;
    QString error;
    if (!findSubmissions(folder, &subs, &error)) qWarning() << error;
    return gradeAll(plan, subs, 2);
}

// An empty circuit or program name stands for "not handed in";
// brokenSubmissionsAreFailedRowsWithTheirReason uses that to get the two missing-file reasons. The
// last member stays empty, so nothing is wrong with the submission before grading starts.
Submission submission(const QString &name, const QString &circuit, const QString &program) {
    return {name, Submission::path(circuit), Submission::path(program), QString()};
}

// Missing parent folders are made first, so a test can write "class/b_two_programs/one.txt" in one
// call. QVERIFY needs a void function and returns only from this one: on failure the test is
// marked failed, but its caller runs on. The file is closed when f goes out of scope, so the bytes
// are on disk before the grader opens it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a "_data" partner
// runs once for each row the partner adds, fetching the columns by name and type, so both halves
// must change together. The tests share no members: each builds its own plan, and those that write
// files use their own temporary folder.
class TestGrader : public QObject {
    Q_OBJECT
private slots:
    void gradesAClassFolder_data();
    void gradesAClassFolder();
    void eachCheckTypeLooksAtWhatAStudentSees_data();
    void eachCheckTypeLooksAtWhatAStudentSees();
    void brokenSubmissionsAreFailedRowsWithTheirReason();
    void runsStopAtTheWallTimeBound();
    void faultyCheckFilesAreRefusedWithTheKeyAtFault_data();
    void faultyCheckFilesAreRefusedWithTheKeyAtFault();
    void checkFilesInTheEncodingsEditorsSave_data();
    void checkFilesInTheEncodingsEditorsSave();
    void reportsKeepStudentTextInert();
    void reportListsTheCheckersFindings();
    void checkFilesThatArePipesOrHugeAreRefusedAtOnce();
    void everyOutputShowsNamesAsWritten();
    void actionsAStudentsCircuitCannotTakeAreReported();
};

// The csv column is the whole expected file, byte for byte: the byte-order mark, the CRLF line
// ends, the doubled quotes and the order of the rows all count. The inReport texts only have to
// occur somewhere in the HTML, so its layout can change freely. The timing in them follows the
// programs: two waits of 30 ticks plus 5 ticks for the other statements make the period of 65.
void TestGrader::gradesAClassFolder_data() {
    QTest::addColumn<QString>("checkFile");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("inReport"); // what the HTML must say

    // One right program and four wrong ones, each wrong in another way, all run
    // on the teacher's LCD circuit: the CSV names exactly the checks they fail.
    QTest::newRow("programs on the teacher's circuit")
        << Fixtures + QStringLiteral("/lcd_blink/check.json")
        << Fixtures + QStringLiteral("/lcd_blink/submissions")
        << QStringLiteral("\uFEFF作业,通过,blink,lcd,finished,原因\r\n"
                          "endless_loop,否,是,是,否,\r\n"
                          "garbage,否,否,否,否,\"程序没有开始运行：第一条程序行应当是 0 REM "
                          "\"\"VAREDUD\"\"\"\r\n"
                          "right,是,是,是,是,\r\n"
                          "wrong_lcd,否,是,否,是,\r\n"
                          "wrong_timing,否,否,是,是,\r\n")
        << QStringList{
               QStringLiteral(
                   "第 100～1000 拍 PB0 的每个完整周期：周期 100～110 拍，占空比 45～55%"),
               QStringLiteral("周期 65 拍"), // WAIT 30
               QStringLiteral("第 1 行是“HO”"), QStringLiteral("程序仍在运行"),
               QStringLiteral("共 5 份作业：通过 1 份，未通过 4 份（其中 1 份不能运行）。")};
    // The shipped exercise: subfolders and pairs, each with the student's own circuit.
    QTest::newRow("the blink exercise")
        << Examples + QStringLiteral("/grading/blink/check.json")
        << Examples + QStringLiteral("/grading/blink/submissions")
        << QStringLiteral("\uFEFF作业,通过,PB0闪烁,原因\r\n"
                          "alice,是,是,\r\n"
                          "bob,否,否,\r\n"
                          "carol,否,否,\r\n"
                          "dave,否,否,没有交电路（.dps 文件）\r\n")
        << QStringList{
               QStringLiteral("周期 105 拍（合格），占空比 49.5%（合格）"),
               QStringLiteral("周期 55 拍（不合格，要求 100～110 拍），占空比 49.1%（合格）"),
               QStringLiteral("周期 106 拍（合格），占空比 74.5%（不合格，要求 45～55%）")};
}

// The folder is graded once and the same results are written in three forms, so a difference
// between the forms can only come from the report writers and not from a second run.
void TestGrader::gradesAClassFolder() {
    QFETCH(QString, checkFile);
    QFETCH(QString, folder);
    QFETCH(QString, csv);
    QFETCH(QStringList, inReport);
    const GradingPlan plan = loadPlan(checkFile);
    QVERIFY(!plan.checks.empty());
    const auto results = gradeFolder(plan, folder);
    // The spreadsheet form by default; the plain one differs only in its words.
    QCOMPARE(gradesCsv(plan, results), csv.toUtf8());
    // The expected plain form is derived from the spreadsheet form so that the two cannot drift
    // apart. The comma in front of 是 and 否 limits the replacement to whole answers: the reason in
    // the "garbage" row contains 应当是, which must stay as it is. The copy is needed because remove
    // and replace change the string in place.
    const QString plain =
        QString(csv)
            .remove(u'\uFEFF')
            .replace(QStringLiteral("作业,通过"), QStringLiteral("submission,passed"))
            .replace(QStringLiteral(",原因\r\n"), QStringLiteral(",reason\r\n"))
            .replace(QStringLiteral(",是"), QStringLiteral(",yes"))
            .replace(QStringLiteral(",否"), QStringLiteral(",no"));
    QCOMPARE(gradesCsv(plan, results, CsvForm::Plain), plain.toUtf8());
    const QString html = QString::fromUtf8(gradesHtml(plan, results));
    for (const QString &text : inReport) QVERIFY2(html.contains(text), qPrintable(text));
}

// Each row is one check on one run, and "seen" is a part of what the report must say was found.
// Failing rows matter as much as passing ones here: they show that the student is told the actual
// value and not merely that the check failed.
void TestGrader::eachCheckTypeLooksAtWhatAStudentSees_data() {
    QTest::addColumn<QString>("circuit"); // an example's name
    QTest::addColumn<QString>("program"); // an example's name, or the program's text
    QTest::addColumn<QString>("run");     // "ticks" and maybe "actions", as JSON members
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("seen");

    // The two level rows that follow look into different halves of the blink within this run: high
    // at tick 10, low at tick 60.
    const QString blink = QStringLiteral("\"ticks\": 300");
    QTest::newRow("level by label")
        << "blink"
        << "blink" << blink << R"({"type": "level", "pin": "PB0", "tick": 10, "equals": 1})" << true
        << "PB0 为 1";
    // A pin can also be given as part number and pin number with a colon between. The finding
    // repeats the pin in the form the check file used, "0:13", not as a port name.
    QTest::newRow("level by part and pin")
        << "blink"
        << "blink" << blink << R"({"type": "level", "pin": "0:13", "tick": 60, "equals": 1})"
        << false << "0:13 为 0";
    // A check that cannot look in a student's own circuit fails for that
    // student alone (on the teacher's circuit the check file is refused).
    QTest::newRow("level of a missing pin")
        << "student:blink"
        << "blink" << blink << R"({"type": "level", "pin": "5:0", "tick": 5, "equals": 1})" << false
        << "电路里没有引脚 5:0";
    // PB1 floats for the whole run, so there is no edge and no period to compare. Even bounds as
    // wide as 1 to 1000 must fail, and the finding gives the steady level in place of a number.
    QTest::newRow("waveform without edges")
        << "blink"
        << "blink" << blink
        << R"({"type": "waveform", "pin": "PB1", "from": 1, "to": 300, "period": [1, 1000]})"
        << false << "PB1 一直是 悬空";
    // PB0 rises at ticks 2, 13, 24 and 35: a window ending on tick 24 holds one
    // full cycle only if its last tick is measured.
    const QString fastBlink = QStringLiteral(
        "0 REM \"VAREDUD\"\n10 REM \"DDRB 1\"\n20 REM \"PORTB 1\"\n30 REM \"WAIT 3\"\n"
        "40 REM \"PORTB 0\"\n50 REM \"WAIT 3\"\n60 REM \"GOTO 20\"\n");
    // The rise at tick 2 lies before the window, which leaves those at 13 and 24: one cycle of 24
    // - 13 = 11 ticks. Were "to" left out of the window, only the rise at 13 would remain and no
    // cycle could be measured.
    QTest::newRow("waveform window ending on a rising edge")
        << "blink" << fastBlink << QStringLiteral("\"ticks\": 40")
        << R"({"type": "waveform", "pin": "PB0", "from": 3, "to": 24, "period": 11})" << true
        << "1 个完整周期：周期 11 拍（合格）";
    // The pin is high for 5 of the 11 ticks, and 5 / 11 is 45.5%, below the lower bound of 50. The
    // period is right, so the finding has to mark the two values separately. Without "from" and
    // "to" the check still finds its cycles by itself.
    QTest::newRow("waveform says which bound failed")
        << "blink" << fastBlink << QStringLiteral("\"ticks\": 40")
        << R"({"type": "waveform", "pin": "PB0", "period": 11, "duty": [50, 60]})" << false
        << "周期 11 拍（合格），占空比 45.5%（不合格，要求 50～60%）";
    // The finding gives both ways of counting: the waiting statement is the third line of the
    // text, counted from 1, and carries the line number 40. WAIT 1000 is far longer than the 10
    // ticks of the run, so the program is certain to be inside it at the end.
    QTest::newRow("program waiting names the waiting line")
        << "blink" << QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"A = 1\"\n40 REM \"WAIT 1000\"\n")
        << QStringLiteral("\"ticks\": 10") << R"({"type": "program", "equals": "finished"})"
        << false << "程序仍在运行（在第 3 行（行号 40）等待）";
    QTest::newRow("lcd line 2") << "lcd8"
                                << "lcd8" << QStringLiteral("\"ticks\": 1000")
                                << R"({"type": "lcd", "line": 2, "equals": "8-BIT MODE"})" << true
                                << "第 2 行是“8-BIT MODE”";
    QTest::newRow("lcd contains") << "lcd8"
                                  << "lcd8" << QStringLiteral("\"ticks\": 1000")
                                  << R"({"type": "lcd", "contains": "HELLO"})" << true << "HELLO";
    QTest::newRow("lcd before the text is written")
        << "lcd8"
        << "lcd8" << QStringLiteral("\"ticks\": 1000")
        << R"({"type": "lcd", "tick": 20, "contains": "HELLO"})" << false << "第 1 行是“”";
    QTest::newRow("no lcd in the circuit")
        << "student:blink"
        << "blink" << blink << R"({"type": "lcd", "equals": "HI"})" << false << "电路里没有LCD";
    QTest::newRow("variable") << "lcd8"
                              << "lcd8" << QStringLiteral("\"ticks\": 1000")
                              << R"({"type": "variable", "variable": "C", "value": 69})" << true
                              << "C = 69";
    // The finding has the same wording as in the passing row above: it reports the value that was
    // there, 69, whichever range the check asked for.
    QTest::newRow("variable out of range")
        << "lcd8"
        << "lcd8" << QStringLiteral("\"ticks\": 1000")
        << R"({"type": "variable", "variable": "C", "value": [0, 10]})" << false << "C = 69";
    const QString print = QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"A = 6 * 7\"\n"
                                         "20 REM \"PRINT A\"\n30 REM \"END\"\n");
    // "equals" asks for a single message, while the finding shows the whole pane with its lines
    // joined by " / ". The start and end messages around the printed 42 therefore appear too,
    // though the check does not mention them.
    QTest::newRow("printed message")
        << "blink" << print << QStringLiteral("\"ticks\": 10")
        << R"({"type": "message", "equals": "> 42 <"})" << true << "开始 / > 42 < / 结束";
    // "lines" compares the complete pane in order. The start and end messages match and only 41
    // differs from the printed 42, so one wrong line is enough to fail.
    QTest::newRow("whole message pane")
        << "blink" << print << QStringLiteral("\"ticks\": 10")
        << R"({"type": "message", "lines": ["开始", "> 41 <", "结束"]})" << false << "> 42 <";
    QTest::newRow("program finished")
        << "blink" << print << QStringLiteral("\"ticks\": 10")
        << R"({"type": "program", "equals": "finished"})" << true << "程序已经结束";
    QTest::newRow("program still running")
        << "blink"
        << "blink" << blink << R"({"type": "program", "equals": "finished"})" << false
        << "程序仍在运行";
    // The tune starts when S1 is pressed: the check file's actions press it.
    QTest::newRow("notes after a scripted press")
        << "music"
        << "music"
        << QStringLiteral("\"ticks\": 9000, \"actions\": [\"10:press:1\", \"30:release:1\"]")
        << R"({"type": "notes", "equals": [48, 50, 52, 48, 48, 50, 52, 48, 52, 53, 55, 52, 53, 55]})"
        << true << "奏出 48 50 52";
    // Counterpart of the row above: same circuit and program, no press, no notes. It shows that
    // the notes there come from the scripted action and not from the program starting the tune by
    // itself.
    QTest::newRow("no notes without the press")
        << "music"
        << "music" << QStringLiteral("\"ticks\": 2000") << R"({"type": "notes", "equals": [48]})"
        << false << "没有奏出音符";
    // MOTOR 255, 255 for 100 ticks, then MOTOR -128, -128.
    const QString motors = QStringLiteral("\"ticks\": 300");
    // Tick 50 lies within the first 100 ticks, while both motors are driven at 255. The speed is a
    // fraction of full speed, so 255 reads as 1.
    QTest::newRow("motor forward at full speed")
        << "motors"
        << "motors" << motors
        << R"({"type": "motor", "tick": 50, "direction": "forward", "speed": [0.99, 1]})" << true
        << "正转，速度 1";
    // Tick 150 comes after the change to -128. The sign is reported as the direction and the speed
    // stays positive: 128 of 255 is about 0.50, inside the range of 0.45 to 0.55.
    QTest::newRow("motor backward at half speed")
        << "motors"
        << "motors" << motors
        << R"({"type": "motor", "tick": 150, "direction": "backward", "speed": [0.45, 0.55]})"
        << true << "反转，速度 0.50";
    QTest::newRow("motor in the wrong direction")
        << "motors"
        << "motors" << motors << R"({"type": "motor", "tick": 50, "direction": "backward"})"
        << false << "正转";
    // The range is wide on purpose of the row: it tests that the servo is found without a "part"
    // and that an angle is reported, not which angle the example reaches.
    QTest::newRow("servo angle") << "servo"
                                 << "servo" << QStringLiteral("\"ticks\": 200")
                                 << R"({"type": "servo", "angle": [-90, 90]})" << true << "角度";
    QTest::newRow("servo named by a part of another class")
        << "student:servo"
        << "servo" << QStringLiteral("\"ticks\": 200")
        << R"({"type": "servo", "part": 0, "angle": 0})" << false << "第 0 号元件不是舵机";
}

// Each row is turned into a complete check file with a single check and goes through the real
// parser, so a row with a faulty check stops at the parser's message before anything is run.
void TestGrader::eachCheckTypeLooksAtWhatAStudentSees() {
    QFETCH(QString, circuit);
    QFETCH(QString, program);
    QFETCH(QString, run);
    QFETCH(QString, check);
    QFETCH(bool, passed);
    QFETCH(QString, seen);

    QTemporaryDir dir;
    // The "student:" prefix makes the check file ask for the student's own circuit, and the
    // example is then handed in as that circuit. Its 8 characters are what mid(8) cuts off further
    // down, so the two must be changed together.
    const bool own = circuit.startsWith(QStringLiteral("student:"));
    // All three texts go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%" and a digit inside a row's JSON could be taken for a place to fill.
    const QString json =
        QStringLiteral(R"({"circuit": "%1", %2, "checks": [%3]})")
            .arg(own ? QStringLiteral("student") : circuit + QStringLiteral(".dps"), run, check);
    GradingPlan plan;
    QString error;
    QVERIFY2(parseCheckFile(json.toUtf8(), Examples, &plan, &error), qPrintable(error));
    Submission s;
    s.name = QStringLiteral("student");
    if (own)
        s.circuit = Submission::path(Examples + u'/' + circuit.mid(8) + QStringLiteral(".dps"));
    // A line break tells program text from an example's name. A program of one line would need a
    // "\n" at its end, or it would be looked up as a file among the examples.
    if (program.contains(u'\n')) {
        writeFile(dir.filePath(QStringLiteral("p.txt")), program.toUtf8());
        s.program = Submission::path(dir.filePath(QStringLiteral("p.txt")));
    } else {
        s.program = Submission::path(Examples + u'/' + program + QStringLiteral(".txt"));
    }
    const SubmissionResult r = gradeSubmission(plan, s);
    // The reason is for submissions that could not be run properly. A check that fails, even
    // because its pin or part is missing from the student's circuit, must leave it empty and be
    // reported through its outcome.
    QVERIFY2(r.reason.isEmpty(), qPrintable(r.reason));
    QCOMPARE(int(r.outcomes.size()), 1);
    QVERIFY2(r.outcomes[0].seen.contains(seen), qPrintable(r.outcomes[0].seen));
    QCOMPARE(r.outcomes[0].passed, passed);
    QCOMPARE(r.passed(), passed);
}

// Whatever is wrong with a submission, it must still give a row with one failed outcome for the
// plan's one check, so no student drops out of the table. The hidden folder and the CSV file
// written below must give no row at all.
void TestGrader::brokenSubmissionsAreFailedRowsWithTheirReason() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("class"));
    QFile blink(Examples + QStringLiteral("/blink.txt"));
    QVERIFY(blink.open(QIODevice::ReadOnly));
    const QByteArray program = blink.readAll();
    // The XML breaks off in the middle, so the circuit cannot be opened. The .dps and .txt files
    // share a base name and lie side by side, which makes them one submission and one row.
    writeFile(folder + QStringLiteral("/a_unreadable.dps"), "<VEVUZA><COMP>");
    writeFile(folder + QStringLiteral("/a_unreadable.txt"), program);
    writeFile(folder + QStringLiteral("/b_two_programs/one.txt"), program);
    writeFile(folder + QStringLiteral("/b_two_programs/two.txt"), program);
    // The empty circuit could not be opened either, but the row must complain about the two
    // programs: which files to use is settled before any of them is read.
    writeFile(folder + QStringLiteral("/b_two_programs/c.dps"), "");
    writeFile(folder + QStringLiteral("/c_empty/notes.md"), "nothing handed in");
    writeFile(folder + QStringLiteral("/d_circuit_only.dps"), "");
    writeFile(folder + QStringLiteral("/.hidden/x.txt"), program);
    writeFile(folder + QStringLiteral("/report.csv"), "not a submission");

    const GradingPlan plan = loadPlan(Examples + QStringLiteral("/grading/blink/check.json"));
    const auto results = gradeFolder(plan, folder);
    QStringList rows;
    for (const SubmissionResult &r : results) {
        QVERIFY(!r.passed());
        QCOMPARE(int(r.outcomes.size()), 1);
        // Only the part before the first full-width colon is compared. What follows is detail
        // about the particular file, and leaving it out keeps the test independent of that
        // wording.
        rows << r.name + u'|' + r.reason.section(u'：', 0, 0);
    }
    // The rows come sorted by name, though the files were not written in that order throughout.
    // "d_circuit_only" has no program either, yet its reason is the unreadable circuit: the
    // circuit is judged before the program.
    QCOMPARE(
        rows,
        QStringList({QStringLiteral("a_unreadable|电路打不开"),
                     QStringLiteral(
                         "b_two_programs|文件夹里有 1 个 .dps 和 2 个 .txt 文件，不知道用哪一个"),
                     QStringLiteral("c_empty|文件夹里没有 .dps 或 .txt 文件"),
                     QStringLiteral("d_circuit_only|电路打不开")}));

    // A circuit without a microcontroller, and a program alone where the check
    // file wants the student's own circuit.
    const QString ledOnly = dir.filePath(QStringLiteral("led.dps"));
    // Unlike the cut-off file above, this one is complete and opens. Grading therefore gets as far
    // as looking for the microcontroller, and its absence becomes the reason.
    writeFile(ledOnly, "<VEVUZA><COMP><record><CtrlNode TYPE=\"24\"><POSX>0</POSX><POSY>0</POSY>"
                       "<MODEL>1</MODEL></CtrlNode></record></COMP><CONN/></VEVUZA>");
    const Submission noMcu =
        submission(QStringLiteral("led"), ledOnly, Examples + QStringLiteral("/blink.txt"));
    const Submission noCircuit =
        submission(QStringLiteral("alone"), QString(), Examples + QStringLiteral("/blink.txt"));
    const Submission noProgram =
        submission(QStringLiteral("none"), Examples + QStringLiteral("/blink.dps"), QString());
    // The results are read by index, which relies on gradeAll returning them in the order of the
    // submissions passed in.
    const auto more = gradeAll(plan, {noMcu, noCircuit, noProgram}, 1);
    QCOMPARE(more[1].reason, QStringLiteral("没有交电路（.dps 文件）"));
    QCOMPARE(more[2].reason, QStringLiteral("没有交程序（.txt 文件）"));
    QCOMPARE(more[0].reason, QStringLiteral("电路里没有单片机，程序不能运行"));

    QString error;
    std::vector<Submission> none;
    // A folder that does not exist is an error with a message, not an empty class; otherwise a
    // mistyped path would look like a successful run with no students.
    QVERIFY(!findSubmissions(dir.filePath(QStringLiteral("missing")), &none, &error));
    QVERIFY(error.contains(QStringLiteral("找不到作业文件夹")));
}

void TestGrader::runsStopAtTheWallTimeBound() {
    GradingPlan plan = loadPlan(Examples + QStringLiteral("/grading/blink/check.json"));
    // The limits are set on the loaded plan so that time runs out long before the ticks do: the
    // largest run allowed cannot finish in 0.05 seconds.
    plan.ticks = MaxGradingTicks;
    plan.maxSeconds = 0.05;
    const Submission s = submission(QStringLiteral("slow"), Examples + QStringLiteral("/blink.dps"),
                                    Examples + QStringLiteral("/blink.txt"));
    const SubmissionResult r = gradeSubmission(plan, s);
    // Only the beginning of the message is fixed. The tick it names depends on how fast the
    // machine is, so the next line just checks that the run ended early.
    QVERIFY2(r.reason.startsWith(QStringLiteral("运行超过 0.05 秒，只跑到第 ")),
             qPrintable(r.reason));
    QVERIFY(r.ticksRun < MaxGradingTicks);
    QVERIFY(!r.passed());
}

void TestGrader::faultyCheckFilesAreRefusedWithTheKeyAtFault_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    const QString check =
        QStringLiteral(R"({"type": "level", "pin": "PB0", "tick": 5, "equals": 1})");
    // The first text is put directly after the number of ticks, so extra keys must bring their own
    // leading comma. An empty second text gives an empty list of checks, which the "no checks" row
    // uses.
    const auto file = [&](const QString &top, const QString &checks) {
        return QStringLiteral(R"({"circuit": "student", "ticks": 100%1, "checks": [%2]})")
            .arg(top, checks);
    };
    QTest::newRow("not json") << "{\"circuit\": \"student\",\r\n \"ticks\" 5}"
                              << "不是正确的 JSON（第 2 行）：键名后面缺少冒号 :";
    QTest::newRow("not an object") << "[1, 2]"
                                   << "应当是一个 JSON 对象";
    // This row and the next two also have an empty list of checks, which is a fault of its own.
    // Expecting the other message fixes the order: the circuit and the ticks are judged before the
    // checks.
    QTest::newRow("no circuit") << R"({"ticks": 5, "checks": []})"
                                << "缺少 \"circuit\"";
    QTest::newRow("missing teacher's circuit")
        << R"({"circuit": "nowhere.dps", "ticks": 5, "checks": []})"
        << "读不了电路";
    // 1e12 does not fit in 32 bits, so the range has to be tested before the number is converted
    // to an int.
    QTest::newRow("too many ticks") << R"({"circuit": "student", "ticks": 1e12, "checks": []})"
                                    << "\"ticks\" 应当是 1 到 10000000 之间的整数";
    QTest::newRow("misspelt top key")
        << file(QStringLiteral(", \"tiks\": 5"), check) << "不认识的键 \"tiks\"";
    QTest::newRow("no checks") << file(QString(), QString()) << "至少有一项检查";
    QTest::newRow("bad action") << file(QStringLiteral(", \"actions\": [\"5:jump:1\"]"), check)
                                << "动作 \"5:jump:1\" 不对：不认识的动作 \"jump\"";
    QTest::newRow("action form") << file(QStringLiteral(", \"actions\": [\"5:press\"]"), check)
                                 << "动作 \"5:press\" 不对：应当写成 \"拍:press:元件号\"";
    QTest::newRow("action after the run")
        << file(QStringLiteral(", \"actions\": [\"101:press:1\"]"), check)
        << "动作 \"101:press:1\" 在第 101 拍，运行只有 100 拍";
    // On the teacher's own circuit every student would fail alike: the check
    // file is refused before a class is graded.
    const auto onBlink = [](const QString &extra, const QString &checks) {
        return QStringLiteral(R"({"circuit": "blink.dps", "ticks": 100%1, "checks": [%2]})")
            .arg(extra, checks);
    };
    QTest::newRow("action on a part that does not exist")
        << onBlink(QStringLiteral(", \"actions\": [\"5:press:9\"]"), check)
        << "第 5 拍的动作 press：电路里没有第 9 号元件";
    QTest::newRow("action on a part of another class")
        << onBlink(QStringLiteral(", \"actions\": [\"5:toggle:0\"]"), check)
        << "第 5 拍的动作 toggle：第 0 号元件不是开关";
    QTest::newRow("check on a pin the teacher's circuit lacks")
        << onBlink(QString(),
                   QStringLiteral(R"({"type": "level", "pin": "7:0", "tick": 5, "equals": 1})"))
        << "第 1 项检查 \"level1\"：电路里没有引脚 7:0";
    QTest::newRow("check on a part of another class")
        << onBlink(QString(), QStringLiteral(R"({"type": "lcd", "part": 1, "equals": "HI"})"))
        << "第 1 号元件不是LCD";
    // /dev/zero never comes to an end, so the kind of file has to be found out before reading. A
    // limit on the bytes read would stop it too, but could not give this reason.
    QTest::newRow("circuit that is a device")
        << R"({"circuit": "/dev/zero", "ticks": 5, "checks": []})"
        << "读不了电路 /dev/zero：是设备文件，不是普通文件";
    QTest::newRow("circuit that is a folder") << R"({"circuit": ".", "ticks": 5, "checks": []})"
                                              << "是文件夹，不是普通文件";
    QTest::newRow("unknown type") << file(QString(), QStringLiteral(R"({"type": "smell"})"))
                                  << "第 1 项检查：不认识的检查类型 \"smell\"";
    // Without its misspelt key this check has no bounds at all, which is the fault of the next
    // row. Unknown keys must therefore be reported first, or the teacher would be told that a
    // period is missing while looking at one.
    QTest::newRow("misspelt check key")
        << file(QString(), QStringLiteral(R"({"type": "waveform", "pin": "PB0", "perod": [1, 2]})"))
        << "不认识的键 \"perod\"";
    QTest::newRow("waveform without bounds")
        << file(QString(), QStringLiteral(R"({"type": "waveform", "pin": "PB0"})"))
        << "至少要有 \"period\" 或 \"duty\"";
    // "from" must be strictly smaller: a window from 50 to 50 is a single tick and cannot hold a
    // cycle.
    QTest::newRow("empty waveform window")
        << file(QString(),
                QStringLiteral(
                    R"({"type": "waveform", "pin": "PB0", "from": 50, "to": 50, "duty": 50})"))
        << "\"from\" 应当小于 \"to\"";
    QTest::newRow("reversed range")
        << file(QString(),
                QStringLiteral(R"({"type": "waveform", "pin": "PB0", "period": [9, 1]})"))
        << "\"period\" 应当是一个数或 [最小, 最大]";
    QTest::newRow("tick beyond the run")
        << file(QString(),
                QStringLiteral(R"({"type": "level", "pin": "PB0", "tick": 101, "equals": 1})"))
        << "\"tick\" 应当是 1 到 100 之间的整数";
    QTest::newRow("pin form")
        << file(QString(),
                QStringLiteral(R"({"type": "level", "pin": "LED3", "tick": 1, "equals": 1})"))
        << "\"pin\" 应当像 \"PB0\"";
    QTest::newRow("variable name")
        << file(QString(), QStringLiteral(R"({"type": "variable", "variable": "AB", "value": 1})"))
        << "A 到 Z 中的一个字母";
    QTest::newRow("lcd with two texts")
        << file(QString(), QStringLiteral(R"({"type": "lcd", "equals": "A", "contains": "B"})"))
        << "要有 \"equals\" 或 \"contains\" 中的一个";
    QTest::newRow("note out of range")
        << file(QString(), QStringLiteral(R"({"type": "notes", "equals": [60, 128]})"))
        << "0 到 127 的整数";
    QTest::newRow("program state")
        << file(QString(), QStringLiteral(R"({"type": "program", "equals": "done"})"))
        << "\"finished\" 或 \"running\"";
    // The first check has no name and is called "level1" by default. The copy is given that name
    // explicitly, through the one closing brace the text contains, so the row shows that default
    // names count as used too.
    QTest::newRow("same name twice")
        << file(QString(),
                check + QStringLiteral(", ") +
                    QString(check).replace(u'}', QStringLiteral(", \"name\": \"level1\"}")))
        << "检查的名字 \"level1\" 用了两次";
}

void TestGrader::faultyCheckFilesAreRefusedWithTheKeyAtFault() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    GradingPlan plan;
    QString error;
    QVERIFY(!parseCheckFile(json.toUtf8(), Examples, &plan, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// The check's name is Chinese for a reason: plain ASCII has the same bytes in all these encodings,
// and the test would pass without any decoding. The GB18030 row must be recognised from its bytes,
// as nothing else says which encoding it is.
void TestGrader::checkFilesInTheEncodingsEditorsSave_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString json = QStringLiteral(
        "{\"circuit\": \"student\", \"ticks\": 10,\r\n \"checks\": [{\"name\": \"闪烁\", "
        "\"type\": \"program\", \"equals\": \"running\"}]}");
    QTest::newRow("utf-8") << json.toUtf8();
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + json.toUtf8();
    // encode returns a proxy that does its work only when it is converted. Building the QByteArray
    // in the same expression does that while the temporary encoder still exists.
    QTest::newRow("gb18030") << QByteArray(QStringEncoder("GB18030").encode(json));
}

void TestGrader::checkFilesInTheEncodingsEditorsSave() {
    QFETCH(QByteArray, bytes);
    GradingPlan plan;
    QString error;
    QVERIFY2(parseCheckFile(bytes, Examples, &plan, &error), qPrintable(error));
    QCOMPARE(plan.checks.at(0).name, QStringLiteral("闪烁"));
}

// The result is made by hand instead of graded, so the report writers get exactly these texts. It
// holds one outcome because the plan has one check.
void TestGrader::reportsKeepStudentTextInert() {
    // Names come from the students' files: the HTML shows them as text and a
    // spreadsheet does not run them as formulas.
    GradingPlan plan = loadPlan(Examples + QStringLiteral("/grading/blink/check.json"));
    SubmissionResult r;
    r.name = QStringLiteral("=HYPERLINK(\"x\")<script>");
    r.reason = QStringLiteral("a, b");
    r.outcomes.assign(1, {false, QStringLiteral("<b>")});
    const QString csv = QString::fromUtf8(gradesCsv(plan, {r}));
    // The name goes through three steps: an apostrophe in front of "=" makes the cell text, the
    // inner quotes are doubled, and the field is put in quotes. The reason needs quotes because of
    // its comma. The two 否 are the overall result and the single check.
    QVERIFY2(
        csv.contains(QStringLiteral("\r\n\"'=HYPERLINK(\"\"x\"\")<script>\",否,否,\"a, b\"\r\n")),
        qPrintable(csv));
    const QString html = QString::fromUtf8(gradesHtml(plan, {r}));
    // The raw tag being absent is not enough, since a report that dropped the name would pass as
    // well. The next two lines therefore look for the escaped forms of the name and of the
    // finding.
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;")));
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;")));
}

void TestGrader::reportListsTheCheckersFindings() {
    // A program without its header cannot start: the row says so, and the
    // report tells the student what the checker found in it.
    QTemporaryDir dir;
    const Submission s =
        submission(QStringLiteral("no_header"), Examples + QStringLiteral("/blink.dps"),
                   dir.filePath(QStringLiteral("p.txt")));
    writeFile(dir.filePath(QStringLiteral("p.txt")), "10 REM \"DDRB 1\"\r\n20 REM \"PORTB 1\"\r\n");
    const GradingPlan plan = loadPlan(Examples + QStringLiteral("/grading/blink/check.json"));
    const SubmissionResult r = gradeSubmission(plan, s);
    QVERIFY(!r.reason.isEmpty());
    QVERIFY(!r.findings.isEmpty());
    const QString html = QString::fromUtf8(gradesHtml(plan, {r}));
    QVERIFY(html.contains(QStringLiteral("程序检查发现")));
    // Findings may quote the student's program, whose lines contain quotation marks, so the report
    // is searched for the escaped text and not for the raw one.
    QVERIFY(html.contains(r.findings.front().toHtmlEscaped()));
}

// Opening a pipe for reading normally waits until something opens it for writing, so a grader that
// simply opened this one would hang here instead of failing. That is why the kind and size of a
// file must be looked at first.
void TestGrader::checkFilesThatArePipesOrHugeAreRefusedAtOnce() {
    // Neither a pipe nobody writes to nor a huge sparse file holds the grader up.
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe.dps")));
    QVERIFY(::mkfifo(pipe.constData(), 0644) == 0);
    const QString huge = dir.filePath(QStringLiteral("huge.json"));
    writeFile(huge, QByteArray());
    // Resizing sets the length without writing data, so the test needs no time or space for it:
    // 200 << 20 bytes is the 200.0 MB of the message, well over the 16.0 MB limit.
    QVERIFY(QFile::resize(huge, qint64(200) << 20));
    writeFile(
        dir.filePath(QStringLiteral("check.json")),
        R"({"circuit": "pipe.dps", "ticks": 5, "checks": [{"type": "program", "equals": "running"}]})");
    // The pipe is tried both as the check file itself and as the circuit a valid check file names.
    // In the second case "pipe.dps" is looked up in the folder of the check file, so the message
    // shows the full path.
    const struct {
        QString path, message;
    } cases[] = {
        {QFile::decodeName(pipe),
         QStringLiteral("pipe.dps：是命名管道（FIFO），不是普通文件，没有读")},
        {dir.filePath(QStringLiteral("check.json")),
         QStringLiteral("读不了电路 %1：是命名管道（FIFO）").arg(QFile::decodeName(pipe))},
        {huge, QStringLiteral("huge.json：文件有 200.0 MB，超过 16.0 MB 的上限，没有读")},
    };
    for (const auto &c : cases) {
        GradingPlan plan;
        QString error;
        QVERIFY(!loadCheckFile(c.path, &plan, &error));
        QVERIFY2(error.contains(c.message), qPrintable(error));
    }
}

// Names containing "%1" go wrong when a report is built with chained arg calls: once "a%1b" has
// been filled in, the next call would put its own text in place of the "%1". The names here are
// chosen to reveal such a chain in each output.
void TestGrader::everyOutputShowsNamesAsWritten() {
    // A check named with a "%2" and a student named with a "%1" and a
    // terminal escape: every output shows them as written, the escape inert.
    GradingPlan plan;
    QString error;
    QVERIFY2(parseCheckFile(R"({"circuit": "student", "ticks": 10, "checks": [
                 {"name": "x%2y", "type": "program", "equals": "running"},
                 {"name": "%1", "type": "program", "equals": "finished"}]})",
                            Examples, &plan, &error),
             qPrintable(error));
    SubmissionResult r;
    r.name = QStringLiteral("a%1b\x1b[2J");
    // The outcomes stand in the order of the plan's checks. The first passes and the second fails,
    // which gives the counts 1/1 and 0/1 in the summary.
    r.outcomes = {{true, QStringLiteral("程序仍在运行")}, {false, QStringLiteral("程序仍在运行")}};
    // The escape character is shown as the four visible characters \x1b, so the doubled backslash
    // here is a single one in the output.
    const QString shown = QStringLiteral("a%1b\\x1b[2J");
    const std::vector<SubmissionResult> results{r};
    const QString summary = gradesSummary(plan, results);
    QVERIFY2(summary.contains(QStringLiteral("  x%2y：1/1 通过\n")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("  %1：0/1 通过\n")), qPrintable(summary));
    const QString outputs[] = {QString::fromUtf8(gradesCsv(plan, results)),
                               QString::fromUtf8(gradesHtml(plan, results)),
                               QString::fromUtf8(feedbackHtml(plan, r)), tryReport(plan, r)};
    for (const QString &out : outputs) {
        QVERIFY2(out.contains(shown) && out.contains(QStringLiteral("x%2y")), qPrintable(out));
        QVERIFY(!out.contains(QChar(0x1b)));
    }
    // The spreadsheet form starts with a byte-order mark, but fromUtf8 drops it while decoding, so
    // the comparison begins at the first heading.
    QVERIFY(QString::fromUtf8(gradesCsv(plan, results))
                .startsWith(QStringLiteral("作业,通过,x%2y,%1,原因\r\n")));
    // In a file name the backslash of the visible escape becomes an underscore, while the percent
    // sign stays. The name ".." would mean the parent folder, so a fixed name takes its place.
    QCOMPARE(feedbackFileName(r.name), QStringLiteral("a%1b_x1b[2J.html"));
    QCOMPARE(feedbackFileName(QStringLiteral("..")), QStringLiteral("作业.html"));
}

void TestGrader::actionsAStudentsCircuitCannotTakeAreReported() {
    // On the students' own circuits an action may find no part to act on; the
    // run goes on and the report says what was not done.
    GradingPlan plan;
    QString error;
    QVERIFY2(parseCheckFile(R"({"circuit": "student", "ticks": 50,
                 "actions": ["5:press:1", "6:knob:40:0.5"],
                 "checks": [{"type": "program", "equals": "running"}]})",
                            Examples, &plan, &error),
             qPrintable(error));
    const SubmissionResult r = gradeSubmission(
        plan, submission(QStringLiteral("s"), Examples + QStringLiteral("/blink.dps"),
                         Examples + QStringLiteral("/blink.txt")));
    // Both actions fail and the submission still passes: what could not be done is only noted and
    // does not count against the student. On the teacher's circuit the same faults make the check
    // file be refused.
    QVERIFY2(r.passed(), qPrintable(r.reason));
    // The notes come in the order of the ticks and tell two cases apart: part 1 exists but is no
    // button, and part 40 does not exist, since the two parts are numbered 0 and 1.
    QCOMPARE(r.actionNotes,
             QStringList({QStringLiteral("第 5 拍的动作 press：第 1 号元件不是按钮"),
                          QStringLiteral("第 6 拍的动作 knob：电路里没有第 40 号元件（共 2 "
                                         "个元件，从 0 数起）")}));
    const QString html = QString::fromUtf8(gradesHtml(plan, {r}));
    QVERIFY(html.contains(QStringLiteral("运行中的操作没有做到")));
    QVERIFY(html.contains(r.actionNotes[1]));
}

// This creates the application object and runs the slots. The .moc file is included after the
// class because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestGrader)
#include "tst_grader.moc"
