// The main window driven as a user does: real clicks on the palette, the canvas
// and the buttons, with modal dialogs and document questions answered by the test.
#include "canvas/canvas_view.h"
#include "circuit_fixture.h"
#include "dialog_answers.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "instruments/scope_window.h"
#include "mainwindow/main_window.h"
#include "mainwindow/message_view_sync.h"
#include "mainwindow/part_palette.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "window_widgets.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Drives a real MainWindow with synthetic mouse events and reads the outcome from its widgets and
// its circuit. Each test gets a new window, built in init and taken down in cleanup, with a
// document interface that returns preset answers and records what it was asked, so no file dialog
// blocks the run. Apart from the start-up test, the tests first end calibration, place parts by
// palette clicks and then advance the simulation by calling tick themselves. Two of them also save
// screenshots to the build directory.
class FakeDocumentUi : public DocumentUi {
public:
    // What the save question gets in reply. A test sets it before the click that raises the
    // question, since the reply is given at once.
    Answer answer = Answer::No;
    // The three paths are handed back as they stand when a dialog is asked for, so they must be
    // set before the button is clicked.
    QString saveTo;
    QString openDocument;
    QString openProgram;
    // Written by the methods below and read by the tests. They grow over a whole test, so a test
    // clears them before a step that counts entries.
    QStringList questions, errors, calls;
    // Keeps the wording so that a test can compare it; the second argument is not looked at.
    Answer askSaveChanges(const std::string &text, const std::string &) override {
        questions << qtText(text);
        return answer;
    }
    std::string chooseDocumentToOpen() override {
        calls << "open";
        return stdText(openDocument);
    }
    std::string chooseDocumentToSave() override {
        calls << "save";
        return stdText(saveTo);
    }
    std::string chooseProgramToOpen() override {
        calls << "openProgram";
        return stdText(openProgram);
    }
    std::string chooseProgramToSave() override {
        calls << "saveProgram";
        return {};
    }
    void showError(const std::string &m) override { errors << qtText(m); }
    void showNotice(const std::string &) override {}
};

const QStringList blinkProgram = {"0 REM \"VAREDUD\"",  "10 REM \"DDRB 1\"",  "20 REM \"PORTB 1\"",
                                  "30 REM \"WAIT 50\"", "40 REM \"PORTB 0\"", "50 REM \"WAIT 50\"",
                                  "60 REM \"GOTO 20\""};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    FakeDocumentUi ui;
    // Handed to the window by address, as ui is. Both are declared before w and so outlive it.
    ManualClock clock;
    // Rebuilt for each test, so pointers to parts or widgets must not be kept from one test to the
    // next.
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<WireStyleDialog> wireStyle;
    std::unique_ptr<DeletePartDialog> deletePart;
    // Empty widgets in the place of the instrument windows. The tests ask no more of them than
    // whether they are visible or active.
    std::unique_ptr<QWidget> scopes, audio;
    DialogAnswers dialogs; // the wire style and delete questions

    // Mouse events for a scroll area have to go to its viewport, where the canvas is drawn, not to
    // the view itself.
    QWidget *view() { return canvasView(w)->viewport(); }
    Circuit &circuit() { return w->simulator().circuit(); }
    // Turns a point given relative to an object's corner into viewport coordinates. The result
    // holds for the moment of the call: once the part has moved it is out of date and has to be
    // asked for again.
    QPoint client(const CanvasObject *o, int dx = 0, int dy = 0) {
        return canvasView(w)->canvasToClient(QPoint(o->left() + dx, o->top() + dy));
    }
    // Clicks the item with this caption as a user would and returns what the circuit then holds in
    // that slot. If the part was there already, the result is that same part, so a non-null result
    // does not prove the click placed something.
    Part *clickPalette(const char *caption) {
        const int s = slotOf(caption);
        QListWidgetItem *it = partPalette(w)->item(s);
        QListWidget *list = it->listWidget();
        // The item may be on a page that is not in front. The page is shown first, so that the
        // item's rectangle and the click refer to a visible list.
        partPalette(w)->setCurrentWidget(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        return circuit().slot(s);
    }
    // Despite its name, to is a distance and not a target: QPoint(150, 60) shifts the part 150
    // right and 60 down.
    void dragPart(Part *p, QPoint to) {
        // Select, then drag the body by its middle.
        const QPoint from = client(p->body, p->width / 2, p->height / 2);
        QTest::mouseClick(view(), Qt::LeftButton, {}, from);
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        // The drag takes a short move before the long one, as a hand would make it, instead of a
        // single jump.
        QTest::mouseMove(view(), from + QPoint(10, 10));
        QTest::mouseMove(view(), from + to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, from + to);
    }

private Q_SLOTS:
    // Runs once before the first test, so that no window is built before the font substitutions
    // are in place.
    void initTestCase() { render::installFontSubstitutions(); }

    // Runs before each test. The dialogs need the window as their parent, and setSecondaryWindows
    // needs all four widgets, hence the order.
    void init() {
        // Assigning a fresh object drops the answers and records of the previous test while its
        // address, which the window gets next, stays the same.
        ui = FakeDocumentUi();
        w = std::make_unique<MainWindow>(&clock, &ui);
        wireStyle = std::make_unique<WireStyleDialog>(w.get());
        deletePart = std::make_unique<DeletePartDialog>(w.get());
        scopes = std::make_unique<QWidget>();
        audio = std::make_unique<QWidget>();
        w->setSecondaryWindows(wireStyle.get(), deletePart.get(), scopes.get(), audio.get());
        // The helper lives through all the tests, so its list still holds the questions of the
        // last one.
        dialogs.asked.clear();
        dialogs.watch(wireStyle.get());
        dialogs.watch(deletePart.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // Runs after each test, including a failed one. Qt deletes a window's children along with it,
    // so a dialog still held by its unique_ptr at w.reset() would be deleted twice.
    void cleanup() {
        w->simulator().circuit().removeAll(); // nothing to ask at close
        wireStyle.reset();                    // children of the window: go before it
        deletePart.reset();
        w.reset();
    }

    // The one test that does not start by ending calibration, since it looks at the state before
    // and after that moment.
    void startUpState() {
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版"));
        QCOMPARE(w->size(), QSize(828, 589));
        QVERIFY(runButton(w)->isEnabled());
        QVERIFY(!pauseButton(w)->isEnabled() && !continueButton(w)->isEnabled() &&
                !stopButton(w)->isEnabled());
        QVERIFY(programEditor(w)->toPlainText().isEmpty());
        QVERIFY(messageView(w)->toPlainText().isEmpty());
        QVERIFY(messageView(w)->isReadOnly());
        QCOMPARE(openProgramButton(w)->text(), QStringLiteral("打开\nVAREDUD"));
        QCOMPARE(partPalette(w)->count(), 4);
        QCOMPARE(partPalette(w)->itemText(0), QStringLiteral("输入元件"));
        QCOMPARE(partPalette(w)->currentIndex(), 0);
        // The item is looked up by one caption but shows another on the palette, so a test has to
        // pass slotOf the name and not the text on screen.
        QCOMPARE(partPalette(w)->itemCaption(slotOf("音频分析")), QStringLiteral("单通道示波器"));
        // The banner stands on the canvas during calibration, then goes.
        QVERIFY(w->runControl().welcomeBanner());
        QCOMPARE(qtText(w->runControl().welcomeBanner()->text), QStringLiteral("欢迎使用云岫软件"));
        // The timer is checked to be running, but the test then calls its handler directly instead
        // of waiting for it.
        QVERIFY(calibrationTimer(w)->isActive());
        w->runControl().calibrationTimeout();
        QVERIFY(!w->runControl().welcomeBanner());
        QCOMPARE(w->simulator().canvas().objectCount(), 0);
        // Holds after calibration has ended; the bounds 1 and 10 are both allowed.
        QVERIFY(w->simulator().sleepLength() >= 1 && w->simulator().sleepLength() <= 10);
    }

    void paletteClickPlacesOnce() {
        w->runControl().calibrationTimeout();
        Part *k1 = clickPalette("开关K1");
        QVERIFY(k1);
        // In sight on the canvas (placing clear of other parts: tst_canvas_extras).
        QVERIFY(QRect(QPoint(0, 0), view()->size()).contains(qtRect(k1->body->boundsRect())));
        // The first click used up this item, so a second one must leave the count at one.
        clickPalette("开关K1");
        QCOMPARE(circuit().partCount(), 1);
    }

    void wiringWithTheMouse() {
        w->runControl().calibrationTimeout();
        Part *vcc = clickPalette("电源正VCC");
        Part *led = clickPalette("发光二极管LED3");
        // Moves the LED off the supply, so that the pins of the two parts can be clicked
        // separately.
        dragPart(led, QPoint(150, 60));
        QVERIFY(led->body->left() > 100);
        // Worked out after the drag, because the LED's pins have moved with its body.
        const QPoint a = client(vcc->pins[0]), b = client(led->pins[0]);
        // A, A again, then B: one wire from A to B.
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        // Without the pause the two clicks on the same pin could count as a double click, which is
        // a different command.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        QCOMPARE(w->simulator().canvas().connectionCount(), 1);
        // The direction counts as well: the pin clicked first is the wire's source.
        QCOMPARE(w->simulator().canvas().connectionAt(0)->source(), vcc->pins[0]);
        // B, empty canvas, A: nothing new; then A, B again: the wire exists already.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        // This click on bare canvas has to drop the pin chosen just before, or the next click on A
        // would finish a wire from B.
        QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(400, 400));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        QCOMPARE(w->simulator().canvas().connectionCount(), 1);
        // The refused second wire must not leave a half-made one waiting for the next click.
        QCOMPARE(w->editing().pendingCount(), 0);
        // The LED lights at the ticks that follow.
        w->runControl().tick();
        // QCOMPARE wants the same type on both sides, hence the quint8 around the 1.
        QCOMPARE(static_cast<AnodeLed *>(led)->lit, quint8(1));
    }

    // Takes three parts that answer the mouse differently: a push button and a keypad act while
    // the button is held, a toggle switch keeps its new state after a click.
    void buttonsKeysAndSwitches() {
        w->runControl().calibrationTimeout();
        auto *s2 = static_cast<PushButton *>(clickPalette("常闭按钮S2"));
        const QPoint mid = client(s2->body, 30, 110);
        // At rest the closed contact gives level 0; holding the button opens it and the level
        // becomes 1. A normally open button would read the other way round.
        QCOMPARE(circuit().readNetLevel(s2->pins[0]), 0);
        QTest::mousePress(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(circuit().readNetLevel(s2->pins[0]), 1);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(circuit().readNetLevel(s2->pins[0]), 0);
        // Removed before the next part is placed, so that the clicks below cannot land on it.
        circuit().deletePart(s2);

        auto *pad = static_cast<Keypad *>(clickPalette("4×4键盘"));
        // The keys are numbered along the rows of four, so row 1, column 1 is key 1 * 4 + 1 = 5.
        const QPoint key5 = client(pad->body, 100, 40); // column 1, row 1
        QTest::mousePress(view(), Qt::LeftButton, {}, key5);
        QCOMPARE(pad->keys[5], quint8(1));
        QTest::mouseRelease(view(), Qt::LeftButton, {}, key5);
        QCOMPARE(pad->keys[5], quint8(0));
        circuit().deletePart(pad);

        auto *k0 = static_cast<ToggleSwitch *>(clickPalette("开关K0"));
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(k0->body, 50, 10));
        QCOMPARE(k0->closed, quint8(1));
    }

    // The first click of a double click looks just like a single one, so the scope window may open
    // only after the double-click time. The test checks that the second click calls this off, both
    // when the deletion is cancelled and when it is confirmed.
    void doubleClickDeletesInsteadOfOpeningScope() {
        w->runControl().calibrationTimeout();
        Part *scope = clickPalette("示波器");
        Part *vcc = clickPalette("电源正VCC");
        // Takes the supply out of the way, so that the clicks on the middle of the scope meet the
        // scope.
        dragPart(vcc, QPoint(200, 150));
        // The wire is there to be lost: deleting the scope later must take it along.
        circuit().canvas().newConnection(vcc->pins[0], scope->pins[0], 0, 0);
        const QPoint mid = client(scope->body, 60, 40);
        QTest::mouseClick(view(), Qt::LeftButton, {}, mid);
        QVERIFY(
            doubleClickTimer(w)->isActive()); // the window would open after the double-click time
        // Set before the double click, because the dialog is answered by the helper while the test
        // waits in settle.
        dialogs.answer = DeletePartDialog::ResultCancel;
        QTest::mouseDClick(view(), Qt::LeftButton, {}, mid);
        dialogs.settle();
        QCOMPARE(dialogs.asked, QStringList{"删除元件"});
        QVERIFY(!doubleClickTimer(w)->isActive());
        QCOMPARE(circuit().partCount(), 2);
        // Waits longer than the timer would have run; checking at once would miss a window that
        // opens late.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!scopes->isVisible());

        dialogs.answer = DeletePartDialog::ResultDelete;
        QTest::mouseDClick(view(), Qt::LeftButton, {}, mid);
        dialogs.settle();
        QCOMPARE(circuit().partCount(), 1);
        QCOMPARE(circuit().canvas().connectionCount(), 0);
        // A deleted part frees its palette slot, so the item can be placed again.
        QVERIFY(circuit().paletteItemClick(slotOf("示波器")));
    }

    void singleClickOpensScopeWindow() {
        w->runControl().calibrationTimeout();
        Part *scope = clickPalette("示波器");
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(scope->body, 60, 40));
        // Polls for up to three seconds, since the window appears only when the double-click time
        // has passed without a second click.
        QTRY_VERIFY_WITH_TIMEOUT(scopes->isVisible(), 3000);
        QCOMPARE(w->instruments().pendingWindow(), 1);
        // Clicked again while open behind the main window: it comes forward and
        // takes the focus.
        w->activateWindow();
        // The main window must really have the focus first. Otherwise the last check could pass
        // without the click having done anything.
        QTRY_VERIFY(w->isActiveWindow());
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(scope->body, 60, 40));
        QTRY_VERIFY_WITH_TIMEOUT(scopes->isActiveWindow(), 3000);
    }

    // Walks through the button states: running, paused, running again, paused, stopping and idle.
    void runButtons() {
        w->runControl().calibrationTimeout();
        clickPalette("单片机MCU");
        programEditor(w)->setPlainText(blinkProgram.join(u'\n'));
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QVERIFY(!runButton(w)->isEnabled() && pauseButton(w)->isEnabled() &&
                stopButton(w)->isEnabled());
        QCOMPARE(messageView(w)->toPlainText(), QStringLiteral("开始"));
        QTest::mouseClick(pauseButton(w), Qt::LeftButton);
        QVERIFY(continueButton(w)->isEnabled() && !pauseButton(w)->isEnabled() &&
                stopButton(w)->isEnabled());
        QTest::mouseClick(continueButton(w), Qt::LeftButton);
        QTest::mouseClick(pauseButton(w), Qt::LeftButton);
        // Stop works while paused.
        QTest::mouseClick(stopButton(w), Qt::LeftButton);
        // Stop is a request, not yet the end: Run stays disabled until the next tick has wound up
        // the run and added the closing message.
        QVERIFY(!runButton(w)->isEnabled() && !stopButton(w)->isEnabled());
        w->runControl().tick();
        QVERIFY(runButton(w)->isEnabled());
        QCOMPARE(messageView(w)->toPlainText(), QStringLiteral("开始\n结束"));
    }

    // A loop printing for a lesson: the memo keeps what the core keeps, the
    // first lines, the note and the newest lines, and no more.
    void printingRunKeepsTheMemoBounded() {
        w->runControl().calibrationTimeout();
        clickPalette("单片机MCU");
        programEditor(w)->setPlainText(
            "0 REM \"VAREDUD\"\n10 REM \"A = A + 1\"\n20 REM \"PRINT A\"\n30 REM \"GOTO 10\"");
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        // 31,500 ticks round a loop of three program lines, enough for the output to outgrow what
        // the core keeps.
        for (int i = 0; i < 3 * 10'500; ++i) {
            w->runControl().tick();
            // Lets the event loop run for a little longer than one flush interval at i = 0, 5000,
            // 10000 and so on, so that the view is updated in the middle of the run and not just
            // at its end.
            if (i % 5000 == 0) QTest::qWait(MessageViewSync::FlushInterval + 10);
        }
        QTest::mouseClick(stopButton(w), Qt::LeftButton);
        w->runControl().tick();
        const QStringList lines = qtTexts(w->simulator().messages().lines());
        // 100 first lines, one note and 10,000 newest ones make 10,101. Counted from 0, the first
        // lines are 0 to 99, which puts the note at 100.
        QCOMPARE(lines.size(), 100 + 1 + 10'000);
        QCOMPARE(lines.last(), QStringLiteral("结束"));
        QVERIFY(lines.at(100).startsWith(QStringLiteral("……已省略 ")));
        QCOMPARE(messageView(w)->blockCount(), int(lines.size()));
        // There is no wait between the last tick and this check, so the end of the run has to
        // bring the view up to date at once.
        QCOMPARE(messageView(w)->toPlainText(), lines.join(u'\n'));
    }

    // One document taken through New, Save As, Save, opening a program and a refused close. Each
    // step builds on the one before, so they cannot be reordered.
    void documentCommands() {
        w->runControl().calibrationTimeout();
        QTemporaryDir dir;
        clickPalette("电源正VCC");
        // New asks without a file name; "否" discards.
        ui.answer = DocumentUi::Answer::No;
        QTest::mouseClick(newButton(w), Qt::LeftButton);
        // The whole list is compared, so a second question would fail the test too.
        QCOMPARE(ui.questions, QStringList{"单片机仿真文件的内容已经被更改,\r\n是否保存更改?"});
        QCOMPARE(circuit().partCount(), 0);

        // Save As, then Save with a current file writes without a dialog.
        clickPalette("电源负GND");
        ui.saveTo = dir.filePath("demo.dps");
        QTest::mouseClick(saveAsButton(w), Qt::LeftButton);
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版 - demo.dps"));
        // Emptied so that the check after Save shows whether that click asked for a name; Save As
        // has just added an entry.
        ui.calls.clear();
        // Changes the document and at the same time gives a value to look for: x = 5 must turn up
        // in the saved file as POSX.
        circuit().movePartTo(circuit().partAt(0)->body, 5, 5);
        QTest::mouseClick(saveButton(w), Qt::LeftButton);
        QVERIFY(ui.calls.isEmpty());
        QFile saved(dir.filePath("demo.dps"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("<POSX>5</POSX>"));

        // Opening a program text fills the editor and leaves the caption alone.
        QFile prog(dir.filePath("p.txt"));
        QVERIFY(prog.open(QIODevice::WriteOnly));
        // Written with CR LF line ends and one at the close; the editor is expected to hold plain
        // line feeds and no empty last line.
        prog.write("0 REM \"VAREDUD\"\r\n10 REM \"END\"\r\n");
        prog.close();
        ui.openProgram = prog.fileName();
        QTest::mouseClick(openProgramButton(w), Qt::LeftButton);
        QCOMPARE(programEditor(w)->toPlainText(),
                 QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"END\""));
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版 - demo.dps"));

        // Closing with changes asks; cancelling keeps the window and everything.
        circuit().movePartTo(circuit().partAt(0)->body, 50, 5);
        ui.answer = DocumentUi::Answer::Cancel;
        // Cleared so that the single entry counted below can only come from closing.
        ui.questions.clear();
        QVERIFY(!w->close());
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(circuit().partCount(), 1);
    }

    // A look at the window with a small circuit running, for the README.
    void screenshotOfBlinkRunning() {
        w->runControl().calibrationTimeout();
        auto *mcu = clickPalette("单片机MCU");
        auto *led = clickPalette("发光二极管LED3");
        auto *vcc = clickPalette("电源正VCC");
        // Fixed positions in place of those the palette chose, so that the picture keeps its
        // layout.
        circuit().movePartTo(mcu->body, 170, 20);
        circuit().movePartTo(led->body, 20, 200);
        circuit().movePartTo(vcc->body, 40, 30);
        // Joins the pin the program switches to the LED. The supply stays unwired, so the LED can
        // light only through the program.
        Wire *c = circuit().canvas().newConnection(mcu->pins[McuPin::PB0], led->pins[0], 0, 0);
        c->setStyle(WireElbowVertical);
        programEditor(w)->setPlainText(blinkProgram.join(u'\n'));
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        for (int i = 0; i < 10; ++i) w->runControl().tick();
        // Lit after ten ticks means the program has reached PORTB 1 and the output has travelled
        // along the wire.
        QCOMPARE(static_cast<AnodeLed *>(led)->lit, quint8(1));
        // Gives the event loop time for pending repaints before the picture is taken.
        QTest::qWait(50);
        const QString out = QDir(QStringLiteral(VEVUZA_BUILD_DIR)).filePath("main_window.png");
        QVERIFY(w->grab().save(out));
    }

    // The oscilloscope recording a counter on port B, for the guide.
    void screenshotOfScope() {
        w->runControl().calibrationTimeout();
        auto *mcu = clickPalette("单片机MCU");
        auto *scope = clickPalette("示波器");
        // Wires four pins of the port to the first four scope inputs. For a counter, bit 0 changes
        // at each step and bit 3 at each eighth, so the traces show waves of growing length.
        for (int i = 0; i < 4; ++i)
            circuit().canvas().newConnection(mcu->pins[PortPins[0][i]], scope->pins[i], 0, 0);
        // A real scope window on the same simulator, apart from the empty widget that init gave
        // the main window.
        OscilloscopeWindow window(w->simulator());
        programEditor(w)->setPlainText(QStringList{"0 REM \"VAREDUD\"", "10 REM \"DDRB 255\"",
                                                   "20 REM \"A = A + 1\"", "30 REM \"PORTB A\"",
                                                   "40 REM \"GOTO 20\""}
                                           .join(u'\n'));
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        // Input wakes the frame clock: it is held still after the last click.
        frameTimer(w)->stop();
        // Started after the frame timer has been stopped, so that the recorded points come from
        // the loop below and from nothing else.
        w->simulator().scopeTraces().startCapture();
        for (int i = 0; i < 180; ++i) w->runControl().tick();
        // One point per tick: a stray frame in between would make the count exceed 180.
        QCOMPARE(w->simulator().scopeTraces().pointCount(0), 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Brings the plot up to the recorded data now rather than at some later update.
        window.refresh();
        QTest::qWait(50);
        const QString out = QDir(QStringLiteral(VEVUZA_BUILD_DIR)).filePath("scope_window.png");
        QVERIFY(window.grab().save(out));
    }
};

// Creates the QApplication before the test object, as the windows built in init require.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
