// Program lines, preprocessing and the line lookup.
#include "basic/program_table.h"
#include "core_printers.h"
#include "qt_core_types.h"

#include <QTest>

// The static helpers are checked one at a time first: line codes, quote handling, preprocessing
// and folding. The later tests go through buildProgramTable and then findLine, which also loads
// the found statement into buffer().
class TestProgramTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineCodes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        // 0 means the line is accepted; this one has exactly nine characters, the shortest length
        // that passes, as the eight-character rows give 1.
        QTest::newRow("nine characters") << "1 REM \"E\"" << 0;
        // Also nine characters long, so it gets past the length check and is reported for its
        // missing quote instead.
        QTest::newRow("no closing quote") << "10 REM \"E" << 5;
        QTest::newRow("eight characters") << "1 REM \"\"" << 1;
        QTest::newRow("two fields") << "10 REM      " << 2;
        QTest::newRow("bad number") << "X REM \"A=1\"" << 3;
        QTest::newRow("no REM") << "10 DIM \"A=1\"" << 4;
        QTest::newRow("unquoted") << "10 REM A=1" << 5;
        QTest::newRow("REM statement") << "10 REM \"REM X\"" << 6;
        // Three faults meet here: the number (3), the marker (4) and a statement that starts with
        // REM (6). The result is 6, so the later checks still run after an earlier one has failed.
        QTest::newRow("highest code wins") << "X DIM \"REM\"" << 6;
        QTest::newRow("semicolons") << "10;REM;\"PRINT A\";comment" << 0;
        QTest::newRow("leading blanks") << "  10   REM   \"PRINT  A\"" << 0;
        // The marker may run on after REM, so REMARK passes where DIM gives 4.
        QTest::newRow("longer marker") << "10 REMARK \"A=1\"" << 0;
        QTest::newRow("signed number") << "+10 REM \"A=1\"" << 0;
        // One more than the largest qint32, so the number does not fit and counts as unreadable.
        QTest::newRow("number too big") << "2147483648 REM \"A=1\"" << 3;
        // The trailing x makes the line eleven characters long, so code 1 does not apply and the
        // empty quotes themselves are reported.
        QTest::newRow("empty quotes") << "10 REM \"\" x" << 5;
        // Text joined to the closing quote is an error, while the semicolon row shows that a
        // separate field after the quote is ignored.
        QTest::newRow("text after the quote") << "10 REM \"A\"B" << 5;
        QTest::newRow("tab separated") << "10\tREM\t\"A = 1\"" << 0;
        // Lengths count characters, not the bytes of their UTF-8 form.
        QTest::newRow("eight characters, ten bytes") << "1 REM \"中" << 1;
    }
    void lineCodes() {
        QFETCH(QString, line);
        QFETCH(int, code);
        QCOMPARE(ProgramTable::parseProgramLine(stdText(line)), code);
    }

    // Parsing hands the statement back as written, with its outer quotes and doubled inner ones;
    // dequote removes the outer pair and halves the rest.
    void doubledQuotesBecomeSingle() {
        qint32 n = 0;
        std::string written;
        QCOMPARE(ProgramTable::parseProgramLine("10 REM \"PRINT \"\"A\"\"\"", &n, &written), 0);
        QCOMPARE(n, 10);
        QCOMPARE(written, std::string("\"PRINT \"\"A\"\"\""));
        QCOMPARE(ProgramTable::dequote(written), std::string("PRINT \"A\""));
    }

    // Input still has its outer quotes, as parseProgramLine returns it. Blanks and tabs go, and
    // word or two-character operators shrink to one symbol.
    void preprocessing_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("result");
        QTest::newRow("not equal") << "\"A <> B\""
                                   << "A#B";
        // The operator is replaced before blanks are removed: "< >" is not yet "<>" at that
        // moment, and once joined it is not looked at again.
        QTest::newRow("split not equal") << "\"A < > B\""
                                         << "A<>B";
        // The OR inside MOTOR must survive, just as the one inside PORTB does in the next row.
        QTest::newRow("motor") << "\"MOTOR 100, -100\""
                               << "MOTOR100,-100";
        QTest::newRow("port or") << "\"PORTB OR 1\""
                                 << "PORTB|1";
        QTest::newRow("not") << "\"A = NOT B\""
                             << "A=~B";
        QTest::newRow("for") << "\"FOR I = 1 TO 10\""
                             << "FORI=1TO10";
        QTest::newRow("if") << "\"IF A >= 5 AND B <> 0 THEN 100\""
                            << "IFA!5}B#0THEN100";
        QTest::newRow("at most") << "\"A<=B\""
                                 << "A$B";
        // OR is replaced without regard to word borders, so names other than the protected
        // keywords lose it.
        QTest::newRow("orange") << "\"ORANGE\""
                                << "|ANGE";
        // RANDOM holds an AND and COLOR an OR; both stay whole while the real AND between them
        // becomes }.
        QTest::newRow("random and color") << "\"A=RANDOM(3) AND COLOR1\""
                                          << "A=RANDOM(3)}COLOR1";
        QTest::newRow("lower case untouched") << "\"a or b\""
                                              << "aorb";
        QTest::newRow("tabs") << "\"A\t=\t1\""
                              << "A=1";
    }
    void preprocessing() {
        QFETCH(QString, written);
        QFETCH(QString, result);
        QCOMPARE(ProgramTable::preprocess(stdText(written)), stdText(result));
    }

    // Column 0 is the number without leading zeros, column 1 the statement as written and column 2
    // the preprocessed one. A bad line keeps its row, so rows match editor lines.
    void tableRowsAndLookupInEditorOrder() {
        ProgramTable t;
        t.buildProgramTable({"010 REM \"A = 1\"", "garbage", "30 REM \"B=2\"", "20 REM \"C=3\""});
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.cell(0, 0), std::string("10"));
        QCOMPARE(t.cell(0, 1), std::string("\"A = 1\""));
        QCOMPARE(t.cell(0, 2), std::string("A=1"));
        QCOMPARE(t.cell(1, 0), std::string("-1"));
        QCOMPARE(t.cell(1, 1), std::string("*ERROR*"));
        QCOMPARE(t.cell(1, 2), std::string("*ERROR*"));
        QCOMPARE(t.findLine(11), 30); // first row in editor order, not the smallest number
        // The buffer holds the statement of the last successful lookup, so it has to be read
        // before findLine is called again.
        QVERIFY(std::u32string(t.buffer().text.data()) == U"B=2");
        QCOMPARE(t.findLine(31), -1);
        // Row 0 already satisfies a negative start, so 10 is found ahead of the error row, whose
        // own number is -1.
        QCOMPARE(t.findLine(-1), 10);
        QCOMPARE(t.findLine(-5), 10);
    }

    // The first of two equal numbers wins. Looking up 10 stops at A=2 and looking up 11 passes
    // both, so A=3 is not reached.
    void duplicateNumbers() {
        ProgramTable t;
        t.buildProgramTable({"5 REM \"A=1\"", "10 REM \"A=2\"", "10 REM \"A=3\""});
        QCOMPARE(t.findLine(10), 10);
        QVERIFY(std::u32string(t.buffer().text.data()) == U"A=2");
        QCOMPARE(t.findLine(11), -1);
    }

    void emptyEditor() {
        ProgramTable t;
        t.buildProgramTable({});
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(t.findLine(0), -1);
        QCOMPARE(t.findLine(-100), -1);
    }

    void longStatementIsCutTo128_data() {
        QTest::addColumn<QString>("character");
        QTest::newRow("ASCII") << "A";
        QTest::newRow("Chinese, three bytes each") << "中";
    }
    // The limit counts characters, not bytes: 300 Chinese characters take 900 bytes in UTF-8, yet
    // 128 whole ones are kept.
    void longStatementIsCutTo128() {
        QFETCH(QString, character);
        ProgramTable t;
        t.buildProgramTable({stdText(QStringLiteral("1 REM \"%1\"").arg(character.repeated(300)))});
        QCOMPARE(t.findLine(1), 1);
        QCOMPARE(t.buffer().length(), 128);
        // Index 127 is the last character kept and index 128 the terminating zero, so the array
        // needs room for 129 elements.
        QCOMPARE(uint(t.buffer().text[127]), character.toUcs4().front());
        QCOMPARE(uint(t.buffer().text[128]), 0u);
    }

    // What a Chinese input method types reads as ASCII; nothing else changes.
    void fullWidthFolding_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("folded");
        QTest::newRow("forms and quotes") << "１０　REM “A ＝ １，B”"
                                          << "10 REM \"A = 1,B\"";
        // The first and last full-width forms, U+FF01 and U+FF5E, map to the first and last
        // printable ASCII characters after the blank.
        QTest::newRow("edges of the range") << "！～"
                                            << "!~";
        // Curly single quotes stay as they are, unlike the curly double quotes in the first row.
        QTest::newRow("Chinese and other symbols kept") << "中文。、「」 ‘’"
                                                        << "中文。、「」 ‘’";
        QTest::newRow("ASCII") << "10 REM \"A\""
                               << "10 REM \"A\"";
    }
    void fullWidthFolding() {
        QFETCH(QString, line);
        QFETCH(QString, folded);
        QCOMPARE(ProgramTable::foldFullWidth(stdText(line)), stdText(folded));
        // The quick test has to agree with the folding: true exactly for the lines that folding
        // changes.
        QCOMPARE(ProgramTable::hasFullWidth(stdText(line)), line != folded);
    }
};

QTEST_APPLESS_MAIN(TestProgramTable)
#include "tst_program_table.moc"
