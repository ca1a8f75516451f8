// The program checker: every line a student gets wrong is named, with the
// editor line it is on and whether it will not run (error) or runs, probably
// not as meant (warning); correct programs and comments stay silent.
#include "basic/program_checker.h"
#include "core_printers.h"
#include "document/text_files.h"
#include "qt_core_types.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QString Header = QStringLiteral("0 REM \"VAREDUD\"");

// Used only as the failure message, so that a failing row shows what the checker did say. Each
// line reads like "[E 20] ...", with severity, BASIC line number and the formatted text.
QString describe(const std::vector<ProgramFinding> &findings) {
    QStringList out;
    for (const ProgramFinding &f : findings)
        out << QStringLiteral("[%1 %2] %3")
                   .arg(f.severity == FindingSeverity::Error ? "E" : "W")
                   .arg(f.programLine)
                   .arg(qtText(formatFinding(f)));
    return out.join(u'\n');
}
} // namespace

// Feeds small BASIC programs to checkProgram and checks which editor line is named and with which
// severity. The tests move from one faulty line among correct ones, through faults of the whole
// program, to programs that must yield nothing, and end with the order and wording of findings.
// Message texts are mostly left open, so they can be reworded without touching the tables.
class TestProgramChecker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One faulty line after the header and a line 10 to jump to; the finding
    // must name the faulty line (editor line 3) with this severity.
    void findings_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("editorLine");
        QTest::addColumn<bool>("error");
        // Pass true where the line will not run and false where it runs but is doubtful. The line
        // goes through fromUtf8 because many rows hold Chinese or full-width characters.
        const auto row = [](const char *name, const char *line, bool error, int editorLine = 3) {
            QTest::newRow(name) << QString::fromUtf8(line) << editorLine << error;
        };
        // Typed with a Chinese input method: read as meant, noted as a warning.
        row("curly quotes", "20 REM “PRINT 1”", false);
        row("ideographic space after the number", "20　REM \"PRINT 1\"", false);
        row("full-width comma", "20 REM \"MOTOR 100，-100\"", false);
        row("full-width digit", "20 REM \"PRINT １\"", false);
        row("full-width equals", "20 REM \"A ＝ 5\"", false);
        row("full-width line number", "２０ REM \"PRINT 1\"", false);
        // Lower case and comments.
        row("lower-case rem", "20 rem \"PRINT 1\"", true);
        row("lower-case print", "20 REM \"print a\"", true);
        row("lower-case assignment", "20 REM \"a = 5\"", true);
        row("lower-case variable", "20 REM \"A = b + 1\"", true);
        row("comment glued to the quote", "20 REM \"PRINT A\"注释", true);
        row("REM glued to the number", "20REM \"PRINT A\"", true);
        row("missing REM", "20 \"PRINT A\"", true);
        row("no quotes", "20 REM PRINT A", true);
        row("no closing quote", "20 REM \"PRINT A", true);
        row("single quotes", "20 REM 'PRINT A'", true);
        row("word instead of REM", "20 PRINT A", true);
        row("number alone", "20", true);
        row("REM inside the quotes", "20 REM \"REM note\"", false);
        // Statements that do something else than they seem to.
        row("THEN GOTO", "20 REM \"IF A=1 THEN GOTO 10\"", true);
        // THEN takes a bare line number, as in the silent "THEN 60" further down; a statement
        // after it is an error.
        row("THEN PRINT", "20 REM \"IF A=1 THEN PRINT A\"", true);
        row("THEN assignment", "20 REM \"IF A=1 THEN B=2\"", true);
        row("IF without THEN", "20 REM \"IF A=1 GOTO 10\"", true);
        // The correct form has no equals sign, as "PORTB 1" in the blink program shows.
        row("PORT with equals", "20 REM \"PORTB = 255\"", true);
        row("PORT without port", "20 REM \"PORT 255\"", true);
        row("DDR without port", "20 REM \"DDR 255\"", true);
        row("double equals", "20 REM \"IF A == 5 THEN 10\"", true);
        row("LET", "20 REM \"LET A = 5\"", true);
        row("VOICE without X", "20 REM \"VOICE 7\"", true);
        row("NEXT without variable", "20 REM \"NEXT\"", true);
        // An unsupported STEP only earns a warning, while the missing TO in the next row is an
        // error.
        row("FOR with STEP", "20 REM \"FOR I = 1 TO 10 STEP 3\"", false);
        row("FOR without TO", "20 REM \"FOR I = 1\"", true);
        row("two statements", "20 REM \"A = 1 : B = 2\"", false);
        // A quote inside the quoted statement is written twice. With single ones, as in the next
        // row, the statement would end at the first inner quote, which makes it an error.
        row("PRINT text", "20 REM \"PRINT \"\"你好\"\"\"", false);
        row("PRINT text, quotes not doubled", "20 REM \"PRINT \"你好\"\"", true);
        row("Chinese in an expression", "20 REM \"A = 速度\"", true);
        row("MOTOR with one value", "20 REM \"MOTOR 100\"", true);
        row("unknown statement", "20 REM \"HALT\"", true);
        row("misspelt keyword read as another", "20 REM \"GOTTO 10\"", true);
        row("split comparison", "20 REM \"IF A < > 5 THEN 10\"", true);
        row("octal-looking number", "20 REM \"WAIT 08\"", false);
        // 70000 is above 65535, the largest value 16 bits can hold.
        row("number beyond 16 bits", "20 REM \"A = 70000\"", false);
        // The statement is "A = 1", 130 plus signs and a final 1, 136 characters in all. The
        // temporary byte array lives until row() returns, and by then the text has been copied
        // into a QString.
        row("long statement",
            QByteArray("20 REM \"A = 1").append(QByteArray(130, '+')).append("1\"").constData(),
            false);
        row("GOTO a missing line", "20 REM \"GOTO 15\"", false);
        row("GOSUB a missing line past the end", "20 REM \"GOSUB 500\"", false);
        row("THEN a missing line", "20 REM \"IF A = 1 THEN 11\"", false);
        // A NEXT whose variable has no FOR is a warning, while a NEXT with no variable at all is
        // an error.
        row("NEXT without its FOR", "20 REM \"NEXT J\"", false);
        row("empty statement", "20 REM \" \"", false);
        // Line numbers.
        row("number repeated", "10 REM \"PRINT 1\"", true);
        // The line before is number 10, so 5 goes backwards. Numbers must rise strictly, which is
        // why a second 10 is an error too.
        row("number out of order", "5 REM \"PRINT 1\"", true);
        row("number 0 after the header", "0 REM \"PRINT 1\"", true);
        // 32766 is the highest number accepted, so this is the first one beyond the range.
        row("number above 32766", "32767 REM \"PRINT 1\"", true);
        row("negative number", "-5 REM \"PRINT 1\"", true);
    }
    void findings() {
        QFETCH(QString, line);
        QFETCH(int, editorLine);
        QFETCH(bool, error);
        const QStringList program{Header, QStringLiteral("10 REM \"A = 1\""), line};
        const auto found = checkProgram(stdTexts(program), true);
        const FindingSeverity want = error ? FindingSeverity::Error : FindingSeverity::Warning;
        // One matching finding is enough. The checker may report more about the same line, even
        // with another severity, but the loop below rejects findings on other lines.
        const bool hit = std::any_of(found.begin(), found.end(), [&](const ProgramFinding &f) {
            return f.editorLine == editorLine && f.severity == want && !f.message.empty();
        });
        QVERIFY2(hit, qPrintable(describe(found)));
        // Nothing is said about the correct lines around it.
        for (const ProgramFinding &f : found) QCOMPARE(f.editorLine, editorLine);
    }

    void wholeProgramFindings_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<bool>("mcu");
        QTest::addColumn<int>("editorLine");
        QTest::newRow("no microcontroller") << QStringList{Header} << false << 0;
        QTest::newRow("empty program") << QStringList{} << true << 0;
        QTest::newRow("only comments") << QStringList{"闪烁", "程序"} << true << 0;
        QTest::newRow("misspelt header") << QStringList{"注释", "0 REM \"VAREDU\""} << true << 2;
        QTest::newRow("lower-case header") << QStringList{"0 REM \"varedud\""} << true << 1;
        // The finding must name the statement that comes too early, not the header below it.
        QTest::newRow("statement above the header")
            << QStringList{"5 REM \"A = 1\"", "10 REM \"VAREDUD\""} << true << 1;
    }
    void wholeProgramFindings() {
        QFETCH(QStringList, program);
        QFETCH(bool, mcu);
        QFETCH(int, editorLine);
        const auto found = checkProgram(stdTexts(program), mcu);
        // Has to come before front(), which is undefined on an empty vector; a failed check
        // returns from the test at once.
        QVERIFY2(!found.empty(), "no finding");
        QCOMPARE(found.front().editorLine, editorLine);
        QCOMPARE(found.front().severity, FindingSeverity::Error);
        QCOMPARE(formatFinding(found.front()).starts_with("第"), editorLine > 0);
    }

    void correctProgramsAndCommentsAreSilent_data() {
        QTest::addColumn<QStringList>("program");
        QTest::newRow("blink") << QStringList{Header,
                                              "把 PB0 设为输出",
                                              "10 REM \"DDRB 1\"",
                                              "20 REM \"PORTB 1\"",
                                              "30 REM \"WAIT 50\"",
                                              "40 REM \"PORTB 0\"",
                                              "50 REM \"WAIT 50\"",
                                              "60 REM \"GOTO 20\""};
        QTest::newRow("comment starting with a number")
            << QStringList{Header, "2 位数码管显示电压（0.0～5.0 伏）", "10 REM \"END\""};
        // This limits how strict the checker may be: "20 PRINT A" must be an error, yet a number
        // followed by a Latin word inside a Chinese note must pass as a comment.
        QTest::newRow("note starting with a number and a word")
            << QStringList{Header, "4 LED 灯接在 PB0 上", "10 REM \"END\""};
        // The header need not be numbered 0, as long as it is the first numbered line.
        QTest::newRow("header on line 10") << QStringList{"10 REM \"VAREDUD\"", "20 REM \"END\""};
        // Lower-case letters are accepted in hex digits, both in 0x1f and in PLAY notes, though
        // lower-case keywords and variables are errors. GOTO 0 is fine because the header is a
        // real line to jump to.
        QTest::newRow("loops, jumps and hex") << QStringList{Header,
                                                             "10 REM \"FOR I = 1 TO 3\"",
                                                             "20 REM \"C = 0x1f + I\"",
                                                             "30 REM \"NEXT I\"",
                                                             "40 REM \"IF (C AND 1) = 0 THEN 60\"",
                                                             "50 REM \"GOSUB 100\"",
                                                             "60 REM \"GOTO 0\"",
                                                             "100 REM \"PLAY 1a3a\"",
                                                             "110 REM \"RETURN\""};
    }
    void correctProgramsAndCommentsAreSilent() {
        QFETCH(QStringList, program);
        const auto found = checkProgram(stdTexts(program), true);
        QVERIFY2(found.empty(), qPrintable(describe(found)));
    }

    // The shipped examples are what students copy from: the checker must have
    // nothing to say about any of them.
    void examplesAreSilent() {
        // The macro must be defined at build time as a string literal, since it is joined to
        // "/examples" by the compiler.
        const QDir dir(QStringLiteral(VEVUZA_SOURCE_DIR "/examples"));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")});
        // Without this a wrong path would give an empty list, and the loop would pass having
        // checked nothing.
        QVERIFY(files.size() >= 10);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file is opened without text mode, so decodeProgramText receives the raw bytes,
            // line endings included.
            const auto found = checkProgram(stdTexts(decodeProgramText(f.readAll())), true);
            QVERIFY2(found.empty(), qPrintable(name + u'\n' + describe(found)));
        }
    }

    void errorsComeFirstThenEditorOrder() {
        const QStringList program{Header, "10 REM \"GOTO 15\"", "20 rem \"A = 1\"",
                                  "30 REM \"A = 1 : B = 2\"", "40 REM \"LET A = 5\""};
        const auto found = checkProgram(stdTexts(program), false);
        QStringList order;
        for (const ProgramFinding &f : found)
            order << QStringLiteral("%1%2")
                         .arg(f.severity == FindingSeverity::Error ? 'E' : 'W')
                         .arg(f.editorLine);
        QCOMPARE(order, (QStringList{"E0", "E3", "E5", "W2", "W4"}));
        QCOMPARE(found[1].programLine, 0);  // the lower-case line has no number
        QCOMPARE(found[2].programLine, 40); // a valid line keeps its number
    }

    void paneLineNamesTheEditorLine() {
        // The editor line and the program line differ on purpose, 7 against 60, so that a mix-up
        // between them would show in the text.
        const ProgramFinding f{7, 60, FindingSeverity::Error, "说明"};
        QCOMPARE(formatFinding(f), std::string("第 7 行：说明"));
    }

    void fullWidthIsNotedOncePerLine() {
        const QStringList program{Header, "１０　REM “A ＝ １，B”"};
        const auto found = checkProgram(stdTexts(program), true);
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found[0].severity, FindingSeverity::Warning);
        QCOMPARE(found[0].programLine, 10);
    }
};

// The checker is called directly on lists of strings, so no application object is needed.
QTEST_APPLESS_MAIN(TestProgramChecker)
#include "tst_program_checker.moc"
