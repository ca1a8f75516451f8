// The debugger as a student uses it: a click in the gutter sets a breakpoint,
// Run stops there, 单步 walks the blink example line by line with the next line
// highlighted and the variables panel following; the checker marks faulty lines
// and the speed control sets the tick rate.
#include "circuit_fixture.h"
#include "document/text_files.h"
#include "mainwindow/findings_list.h"
#include "mainwindow/main_window.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/variables_panel.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "window_widgets.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTableWidgetItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

class TestDebuggerWindow : public QObject {
    Q_OBJECT

    ManualClock clock;
    std::unique_ptr<MainWindow> w;
    QStringList blink;

    ProgramEditor *editor() { return programEditor(w); }
    // The program line number of the highlighted editor line; 0 for none.
    int highlighted() {
        const int e = editor()->currentLine();
        return e > 0 ? w->simulator().program().row(e - 1).numberValue : 0;
    }
    int editorLineOf(const char *start) {
        for (int i = 0; i < blink.size(); ++i)
            if (blink[i].startsWith(QLatin1String(start))) return i + 1;
        return 0;
    }
    void clickGutter(int editorLine) {
        QTest::mouseClick(editor()->gutter(), Qt::LeftButton, {},
                          editor()->gutterPointOf(editorLine));
    }

private Q_SLOTS:
    void initTestCase() {
        render::installFontSubstitutions();
        QFile f(QStringLiteral(VEVUZA_SOURCE_DIR "/examples/blink.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        blink = decodeProgramText(f.readAll());
    }
    void init() {
        w = std::make_unique<MainWindow>(&clock);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->runControl().calibrationTimeout();
        Circuit &c = w->simulator().circuit();
        place(c, "单片机MCU");
        wireMcu(c, McuPin::PB0, place(c, "发光二极管LED3"), 0);
        editor()->setPlainText(blink.join(u'\n'));
    }
    void cleanup() {
        w->simulator().circuit().removeAll();
        w.reset();
    }

    void stepThroughBlink() {
        const int line10 = editorLineOf("10 REM");
        QVERIFY(line10 > 0);
        clickGutter(line10);
        QCOMPARE(w->simulator().breakpoints(), std::set<int>{line10});
        QVERIFY(!stepButton(w)->isEnabled());

        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QTRY_VERIFY(w->simulator().runState().paused);
        QTRY_COMPARE(highlighted(), 10);
        QVERIFY(
            messageView(w)->toPlainText().endsWith(QStringLiteral("第 %1 行：断点").arg(line10)));
        QVERIFY(stepButton(w)->isEnabled() && continueButton(w)->isEnabled());
        QVERIFY(!pauseButton(w)->isEnabled());

        QList<int> seen{highlighted()};
        QStringList waits;
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(stepButton(w), Qt::LeftButton);
            QTRY_VERIFY(!w->simulator().stepPending());
            QTRY_VERIFY(w->simulator().pauseReason() == PauseReason::Step);
            seen << highlighted();
            bool changed = false;
            const QString wait = variablesPanel(w)->valueOf(QStringLiteral("等待"), &changed);
            waits << wait + (changed ? QStringLiteral(" *") : QString());
        }
        QCOMPARE(seen, (QList<int>{10, 20, 30, 30, 30}));
        // The wait starts at line 30 and counts down, each change standing out.
        QCOMPARE(waits, (QStringList{"无", "无", "WAIT，剩 50 拍 *", "WAIT，剩 49 拍 *"}));
        // The run is still paused: nothing moves without a step.
        QTest::qWait(50);
        QCOMPARE(highlighted(), 30);

        // Continue runs on; the highlight follows the run.
        QTest::mouseClick(continueButton(w), Qt::LeftButton);
        QVERIFY(!stepButton(w)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(highlighted() == 40 || highlighted() == 50, 5000);

        // A second click on the gutter takes the breakpoint away; it survives Run.
        clickGutter(line10);
        QVERIFY(w->simulator().breakpoints().empty());
    }

    void editingWhilePausedKeepsHighlightAndBreakpointsOnTheirStatements() {
        const int line20 = editorLineOf("20 REM");
        const int line40 = editorLineOf("40 REM");
        clickGutter(line20);
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QTRY_VERIFY(w->simulator().runState().paused);
        QTRY_COMPARE(editor()->currentLine(), line20);
        // The student adds a comment line at the top while the run is paused.
        QTextCursor c(editor()->document());
        c.insertText(QStringLiteral("我的说明\n"));
        QCOMPARE(editor()->breakpoints(), std::set<int>{line20 + 1});
        w->debugger().refresh(true);
        QCOMPARE(editor()->currentLine(), line20 + 1); // still on "20 REM"
        // A breakpoint set on the moved text lands on its statement.
        clickGutter(line40 + 1);
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{line20, line40}));
        QTest::mouseClick(continueButton(w), Qt::LeftButton);
        QTRY_VERIFY(w->simulator().runState().paused);
        QTRY_COMPARE(editor()->currentLine(), line40 + 1);
        // The pane names the row the statement had when Run was pressed.
        QVERIFY(
            messageView(w)->toPlainText().endsWith(QStringLiteral("第 %1 行：断点").arg(line40)));
        // A line typed after Run is no statement of the run: no breakpoint there
        // reaches the simulator. Deleting the highlighted line leaves no highlight.
        clickGutter(1);
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{line20, line40}));
        c = QTextCursor(editor()->document()->findBlockByNumber(line40));
        c.select(QTextCursor::BlockUnderCursor);
        c.removeSelectedText();
        w->debugger().refresh(true);
        QCOMPARE(editor()->currentLine(), 0);
        // After Stop the text is the program again, line for line.
        QTest::mouseClick(continueButton(w), Qt::LeftButton);
        QTest::mouseClick(stopButton(w), Qt::LeftButton);
        QTRY_VERIFY(!w->simulator().runState().running);
        QTRY_COMPARE(w->simulator().breakpoints(), editor()->breakpoints());
        QCOMPARE(editor()->breakpoints(), (std::set<int>{1, line20 + 1}));
    }

    void panelFollowsEveryRowStepByStep() {
        // Rows come and go (a FOR limit, the GOSUB stack) and values change a
        // few at a time; the panel must match the registers after every step.
        editor()->setPlainText(QStringLiteral(
            "0 REM \"VAREDUD\"\n10 REM \"FOR I = 1 TO 2\"\n20 REM \"GOSUB 100\"\n"
            "30 REM \"NEXT I\"\n40 REM \"END\"\n100 REM \"A = A + I\"\n110 REM \"RETURN\""));
        clickGutter(2);
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QTRY_VERIFY(w->simulator().runState().paused);
        QSet<QString> namesSeen;
        for (int i = 0; i < 12 && w->simulator().runState().running; ++i) {
            QTest::mouseClick(stepButton(w), Qt::LeftButton);
            QTRY_VERIFY(!w->simulator().stepPending());
            const std::vector<RegisterRow> rows =
                registerRows(w->simulator().regs(), w->simulator().registersBeforeStep());
            QTRY_COMPARE(variablesPanel(w)->rowCount(), int(rows.size()));
            for (int r = 0; r < int(rows.size()); ++r) {
                const QTableWidgetItem *name = variablesPanel(w)->item(r, 0);
                const QTableWidgetItem *value = variablesPanel(w)->item(r, 1);
                QCOMPARE(name->text(), qtText(rows[std::size_t(r)].name));
                QCOMPARE(value->text(), qtText(rows[std::size_t(r)].value));
                QCOMPARE(value->font().bold(), rows[std::size_t(r)].changed);
                QCOMPARE(name->font().bold(), rows[std::size_t(r)].changed);
                namesSeen.insert(name->text());
            }
        }
        QCOMPARE(variablesPanel(w)->valueOf(QStringLiteral("A")), QStringLiteral("3"));
        QVERIFY(namesSeen.size() > 30); // the FOR and GOSUB rows came and went
    }

    void breakpointsMoveWithTheirLines() {
        clickGutter(4);
        clickGutter(9);
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{4, 9}));
        // A line typed at the top pushes both down.
        QTextCursor c(editor()->document());
        c.insertText(QStringLiteral("新的说明\n"));
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{5, 10}));
        // Deleting the line with the first one takes it away; the other moves up.
        c = QTextCursor(editor()->document()->findBlockByNumber(4));
        c.select(QTextCursor::BlockUnderCursor);
        c.removeSelectedText();
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{9}));
        // Typing inside a line moves nothing.
        c = QTextCursor(editor()->document()->findBlockByNumber(8));
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText(QStringLiteral(" 注释"));
        QCOMPARE(w->simulator().breakpoints(), (std::set<int>{9}));
    }

    void checkerMarksFaultyLines() {
        editor()->setPlainText(
            QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"PORTB = 255\"\n说明\n20 REM “END”"));
        QTRY_VERIFY(!editor()->findingsAt(2).isEmpty());
        QVERIFY(editor()->findingsAt(2).contains(QStringLiteral("PORTB 255")));
        QVERIFY(editor()->findingsAt(3).isEmpty());
        QVERIFY(!editor()->findingsAt(4).isEmpty());
        // Run lists the same findings under the editor; the pane keeps to the run.
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QCOMPARE(messageView(w)->toPlainText(), QStringLiteral("开始"));
        QCOMPARE(findingsList(w)->count(), 2);
        QVERIFY(findingsList(w)->item(0)->text().startsWith(QStringLiteral("第 2 行：")));
        QVERIFY(findingsList(w)->item(1)->text().startsWith(QStringLiteral("第 4 行：")));
    }

    void speedControlSetsTheRate() {
        QComboBox *speed = speedBox(w);
        QCOMPARE(speed->currentText(), QStringLiteral("标准速度"));
        QCOMPARE(frameTimer(w)->interval(), std::max(0, w->simulator().sleepLength()));
        speed->setFocus();
        QTest::keyClick(speed, Qt::Key_Home);
        QCOMPARE(speed->currentText(), QStringLiteral("每秒 1 拍"));
        QTest::keyClick(speed, Qt::Key_Down);
        QCOMPARE(speed->currentText(), QStringLiteral("每秒 10 拍"));
        QCOMPARE(w->simulator().tickRate(), 10);
        QCOMPARE(frameTimer(w)->interval(), 100);
        QTest::keyClick(speed, Qt::Key_End);
        QCOMPARE(speed->currentText(), QStringLiteral("标准速度"));
        QCOMPARE(w->simulator().tickRate(), 0);
    }

    void chosenSpeedIsKeptAcrossStarts_data() {
        QTest::addColumn<QString>("kept"); // what the settings file holds; empty: nothing
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing kept") << QString() << 0 << QStringLiteral("标准速度");
        QTest::newRow("10 per second")
            << QStringLiteral("10") << 10 << QStringLiteral("每秒 10 拍");
        QTest::newRow("a rate not offered")
            << QStringLiteral("7") << 0 << QStringLiteral("标准速度");
        QTest::newRow("not a number") << QStringLiteral("fast") << 0 << QStringLiteral("标准速度");
    }
    void chosenSpeedIsKeptAcrossStarts() {
        QFETCH(QString, kept);
        QFETCH(int, rate);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QSettings prefs(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        if (!kept.isEmpty()) prefs.setValue(QStringLiteral("debugger/ticksPerSecond"), kept);
        w->runControl().rememberTickRateIn(&prefs);
        QCOMPARE(speedBox(w)->currentText(), shown);
        QCOMPARE(w->simulator().tickRate(), rate);
        // A choice is kept for the next start, and the next window shows it.
        speedBox(w)->setFocus();
        QTest::keyClick(speedBox(w), Qt::Key_Home);
        QCOMPARE(prefs.value(QStringLiteral("debugger/ticksPerSecond")).toInt(), 1);
        MainWindow next(&clock);
        next.runControl().rememberTickRateIn(&prefs);
        next.runControl().calibrationTimeout();
        QCOMPARE(speedBox(next)->currentText(), QStringLiteral("每秒 1 拍"));
        QCOMPARE(next.simulator().tickRate(), 1);
        QCOMPARE(frameTimer(next)->interval(), 1000);
        w->runControl().rememberTickRateIn(nullptr);
    }
};

QTEST_MAIN(TestDebuggerWindow)
#include "tst_debugger_window.moc"
