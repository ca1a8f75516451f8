// The main window driven as a user does: real clicks on the palette, the canvas
// and the buttons, with modal dialogs and document questions answered by the test.
#include "canvas/flowchart_view.h"
#include "circuit_fixture.h"
#include "dialogs/form_shanchu.h"
#include "dialogs/form_xian.h"
#include "instruments/scope_window.h"
#include "mainwindow/main_window.h"
#include "mainwindow/nav_bar.h"
#include "render/render_style.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
class FakeDocumentUi : public DocumentUi {
public:
    Answer answer = Answer::No;
    QString saveTo;
    QString openDocument;
    QString openProgram;
    QStringList questions, errors, calls;
    Answer askSaveChanges(const QString &text, const QString &) override {
        questions << text;
        return answer;
    }
    QString chooseDocumentToOpen() override {
        calls << "open";
        return openDocument;
    }
    QString chooseDocumentToSave() override {
        calls << "save";
        return saveTo;
    }
    QString chooseProgramToOpen() override {
        calls << "openProgram";
        return openProgram;
    }
    QString chooseProgramToSave() override {
        calls << "saveProgram";
        return QString();
    }
    void showError(const QString &m) override { errors << m; }
    void showNotice(const QString &) override {}
};

const QStringList blinkProgram = {"0 REM \"VAREDUD\"",  "10 REM \"DDRB 1\"",  "20 REM \"PORTB 1\"",
                                  "30 REM \"WAIT 50\"", "40 REM \"PORTB 0\"", "50 REM \"WAIT 50\"",
                                  "60 REM \"GOTO 20\""};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    FakeDocumentUi ui;
    ManualClock clock;
    std::unique_ptr<TFormVEVuza> w;
    std::unique_ptr<TFormXian> xian;
    std::unique_ptr<TFormShanChu> shanChu;
    std::unique_ptr<QWidget> scopes, audio;
    QStringList modalShown;
    int modalAnswer = 2;

    QWidget *view() { return w->dxFlowChart1->viewport(); }
    Circuit &circuit() { return w->simulator().circuit(); }
    QPoint client(const TdxFcObject *o, int dx = 0, int dy = 0) {
        return w->simulator().canvas().CanvasToClient(QPoint(o->Left() + dx, o->Top() + dy));
    }
    TSimuPart *clickPalette(const char *caption) {
        const int s = slotOf(caption);
        QListWidgetItem *it = w->dxNavBar1->item(s);
        QListWidget *list = it->listWidget();
        w->dxNavBar1->setCurrentWidget(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        return circuit().slot(s);
    }
    void dragPart(TSimuPart *p, QPoint to) {
        // Select, then drag the body by its middle.
        const QPoint from = client(p->Body, p->Width / 2, p->Height / 2);
        QTest::mouseClick(view(), Qt::LeftButton, {}, from);
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), from + QPoint(10, 10));
        QTest::mouseMove(view(), from + to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, from + to);
    }

private Q_SLOTS:
    void initTestCase() { render::installFontSubstitutions(); }

    void init() {
        ui = FakeDocumentUi();
        w = std::make_unique<TFormVEVuza>(&clock, &ui);
        xian = std::make_unique<TFormXian>(w.get());
        shanChu = std::make_unique<TFormShanChu>(w.get());
        scopes = std::make_unique<QWidget>();
        audio = std::make_unique<QWidget>();
        w->setSecondaryWindows(xian.get(), shanChu.get(), scopes.get(), audio.get());
        modalShown.clear();
        w->runModal = [this](QDialog *d) {
            modalShown << d->windowTitle();
            return modalAnswer;
        };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() {
        w->simulator().circuit().removeAll(); // nothing to ask at close
        xian.reset();                         // children of the window: go before it
        shanChu.reset();
        w.reset();
    }

    void startUpState() {
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版"));
        QCOMPARE(w->size(), QSize(828, 589));
        QVERIFY(w->ButtonRUN->isEnabled());
        QVERIFY(!w->ButtonPAUSE->isEnabled() && !w->ButtonCONTINUE->isEnabled() &&
                !w->ButtonSTOP->isEnabled());
        QVERIFY(w->MemoEditor->toPlainText().isEmpty());
        QVERIFY(w->MemoMessage->toPlainText().isEmpty());
        QVERIFY(w->MemoMessage->isReadOnly());
        QCOMPARE(w->ButtonOpenBas->text(), QStringLiteral("打开\nVAREDUD"));
        QCOMPARE(w->dxNavBar1->count(), 4);
        QCOMPARE(w->dxNavBar1->itemText(0), QStringLiteral("输入元件"));
        QCOMPARE(w->dxNavBar1->currentIndex(), 0);
        QCOMPARE(w->dxNavBar1->itemCaption(slotOf("音频分析")), QStringLiteral("单通道示波器"));
        // The banner stands on the canvas during calibration, then goes.
        QVERIFY(w->welcomeBanner());
        QCOMPARE(w->welcomeBanner()->Text, QStringLiteral("欢迎使用云岫软件"));
        QVERIFY(w->TimerPerfTest->isActive());
        w->TimerPerfTestTimer();
        QVERIFY(!w->welcomeBanner());
        QCOMPARE(w->simulator().canvas().ObjectCount(), 0);
        QVERIFY(w->simulator().sleepLength() >= 1 && w->simulator().sleepLength() <= 10);
    }

    void paletteClickPlacesOnce() {
        w->TimerPerfTestTimer();
        TSimuPart *k1 = clickPalette("开关K1");
        QVERIFY(k1);
        QCOMPARE(k1->Body->BoundsRect().topLeft(), QPoint(0, 0));
        clickPalette("开关K1");
        QCOMPARE(circuit().partCount(), 1);
    }

    void wiringWithTheMouse() {
        w->TimerPerfTestTimer();
        TSimuPart *vcc = clickPalette("电源正VCC");
        TSimuPart *led = clickPalette("发光二极管LED3");
        dragPart(led, QPoint(150, 60));
        QVERIFY(led->Body->Left() > 100);
        const QPoint a = client(vcc->Pins[0]), b = client(led->Pins[0]);
        // A, A again, then B: one wire from A to B.
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        QCOMPARE(w->simulator().canvas().ConnectionCount(), 1);
        QCOMPARE(w->simulator().canvas().ConnectionAt(0)->Source(), vcc->Pins[0]);
        // B, empty canvas, A: nothing new; then A, B again: the wire exists already.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(400, 400));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, a);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view(), Qt::LeftButton, {}, b);
        QCOMPARE(w->simulator().canvas().ConnectionCount(), 1);
        QCOMPARE(w->editing().pendingCount(), 0);
        // The LED lights at the ticks that follow.
        w->GLCadencer1Progress();
        QCOMPARE(static_cast<TSimuLEDB *>(led)->Lit, quint8(1));
    }

    void buttonsKeysAndSwitches() {
        w->TimerPerfTestTimer();
        auto *s2 = static_cast<TSimuAnNiuSwitch *>(clickPalette("常闭按钮S2"));
        const QPoint mid = client(s2->Body, 30, 110);
        QCOMPARE(circuit().ReadNetLevel(s2->Pins[0]), 0);
        QTest::mousePress(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(circuit().ReadNetLevel(s2->Pins[0]), 1);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(circuit().ReadNetLevel(s2->Pins[0]), 0);
        circuit().deletePart(s2);

        auto *pad = static_cast<TSimuKeypad *>(clickPalette("4×4键盘"));
        const QPoint key5 = client(pad->Body, 100, 40); // column 1, row 1
        QTest::mousePress(view(), Qt::LeftButton, {}, key5);
        QCOMPARE(pad->Keys[5], quint8(1));
        QTest::mouseRelease(view(), Qt::LeftButton, {}, key5);
        QCOMPARE(pad->Keys[5], quint8(0));
        circuit().deletePart(pad);

        auto *k0 = static_cast<TSimuZhaDaoSwitch *>(clickPalette("开关K0"));
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(k0->Body, 50, 10));
        QCOMPARE(k0->Closed, quint8(1));
    }

    void doubleClickDeletesInsteadOfOpeningScope() {
        w->TimerPerfTestTimer();
        TSimuPart *scope = clickPalette("示波器");
        TSimuPart *vcc = clickPalette("电源正VCC");
        dragPart(vcc, QPoint(200, 150));
        circuit().canvas().NewConnection(vcc->Pins[0], scope->Pins[0], 0, 0);
        const QPoint mid = client(scope->Body, 60, 40);
        QTest::mouseClick(view(), Qt::LeftButton, {}, mid);
        QVERIFY(w->ClickTimer->isActive()); // the window would open after the double-click time
        modalAnswer = TFormShanChu::ResultCancel;
        QTest::mouseDClick(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(modalShown, QStringList{"删除元件"});
        QVERIFY(!w->ClickTimer->isActive());
        QCOMPARE(circuit().partCount(), 2);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!scopes->isVisible());

        modalAnswer = TFormShanChu::ResultDelete;
        QTest::mouseDClick(view(), Qt::LeftButton, {}, mid);
        QCOMPARE(circuit().partCount(), 1);
        QCOMPARE(circuit().canvas().ConnectionCount(), 0);
        QVERIFY(circuit().paletteItemClick(slotOf("示波器")));
    }

    void singleClickOpensScopeWindow() {
        w->TimerPerfTestTimer();
        TSimuPart *scope = clickPalette("示波器");
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(scope->Body, 60, 40));
        QTRY_VERIFY_WITH_TIMEOUT(scopes->isVisible(), 3000);
        QCOMPARE(w->pendingWindow(), 1);
    }

    void runButtons() {
        w->TimerPerfTestTimer();
        clickPalette("单片机MCU");
        w->MemoEditor->setPlainText(blinkProgram.join(u'\n'));
        QTest::mouseClick(w->ButtonRUN, Qt::LeftButton);
        QVERIFY(!w->ButtonRUN->isEnabled() && w->ButtonPAUSE->isEnabled() &&
                w->ButtonSTOP->isEnabled());
        QCOMPARE(w->MemoMessage->toPlainText(), QStringLiteral("开始"));
        QTest::mouseClick(w->ButtonPAUSE, Qt::LeftButton);
        QVERIFY(w->ButtonCONTINUE->isEnabled() && !w->ButtonPAUSE->isEnabled() &&
                !w->ButtonSTOP->isEnabled());
        QTest::mouseClick(w->ButtonCONTINUE, Qt::LeftButton);
        QTest::mouseClick(w->ButtonSTOP, Qt::LeftButton);
        QVERIFY(!w->ButtonRUN->isEnabled() && !w->ButtonSTOP->isEnabled());
        w->GLCadencer1Progress();
        QVERIFY(w->ButtonRUN->isEnabled());
        QCOMPARE(w->MemoMessage->toPlainText(), QStringLiteral("开始\n结束"));
    }

    void documentCommands() {
        w->TimerPerfTestTimer();
        QTemporaryDir dir;
        clickPalette("电源正VCC");
        // New asks without a file name; "否" discards.
        ui.answer = DocumentUi::Answer::No;
        QTest::mouseClick(w->ButtonNew, Qt::LeftButton);
        QCOMPARE(ui.questions, QStringList{"单片机仿真文件的内容已经被更改,\r\n是否保存更改?"});
        QCOMPARE(circuit().partCount(), 0);

        // Save As, then Save with a current file writes without a dialog.
        clickPalette("电源负GND");
        ui.saveTo = dir.filePath("demo.dps");
        QTest::mouseClick(w->ButtonSaveAs, Qt::LeftButton);
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版 - demo.dps"));
        ui.calls.clear();
        circuit().movePartTo(circuit().partAt(0)->Body, 5, 5);
        QTest::mouseClick(w->ButtonSave, Qt::LeftButton);
        QVERIFY(ui.calls.isEmpty());
        QFile saved(dir.filePath("demo.dps"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("<POSX>5</POSX>"));

        // Opening a program text fills the editor and leaves the caption alone.
        QFile prog(dir.filePath("p.txt"));
        QVERIFY(prog.open(QIODevice::WriteOnly));
        prog.write("0 REM \"VAREDUD\"\r\n10 REM \"END\"\r\n");
        prog.close();
        ui.openProgram = prog.fileName();
        QTest::mouseClick(w->ButtonOpenBas, Qt::LeftButton);
        QCOMPARE(w->MemoEditor->toPlainText(), QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"END\""));
        QCOMPARE(w->windowTitle(), QStringLiteral("云岫单片机仿真 V2.0版 - demo.dps"));

        // Closing with changes asks; cancelling keeps the window and everything.
        circuit().movePartTo(circuit().partAt(0)->Body, 50, 5);
        ui.answer = DocumentUi::Answer::Cancel;
        ui.questions.clear();
        QVERIFY(!w->close());
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(circuit().partCount(), 1);
    }

    // A look at the window with a small circuit running, for the README.
    void screenshotOfBlinkRunning() {
        w->TimerPerfTestTimer();
        auto *mcu = clickPalette("单片机MCU");
        auto *led = clickPalette("发光二极管LED3");
        auto *vcc = clickPalette("电源正VCC");
        circuit().movePartTo(mcu->Body, 170, 20);
        circuit().movePartTo(led->Body, 20, 200);
        circuit().movePartTo(vcc->Body, 40, 30);
        TdxFcConnection *c =
            circuit().canvas().NewConnection(mcu->Pins[McuPin::PB0], led->Pins[0], 0, 0);
        c->SetStyle(fclRectV);
        w->MemoEditor->setPlainText(blinkProgram.join(u'\n'));
        QTest::mouseClick(w->ButtonRUN, Qt::LeftButton);
        for (int i = 0; i < 10; ++i) w->GLCadencer1Progress();
        QCOMPARE(static_cast<TSimuLEDB *>(led)->Lit, quint8(1));
        QTest::qWait(50);
        const QString out = QDir(QStringLiteral(VEVUZA_BUILD_DIR)).filePath("main_window.png");
        QVERIFY(w->grab().save(out));
    }

    // The oscilloscope recording a counter on port B, for the guide.
    void screenshotOfScope() {
        w->TimerPerfTestTimer();
        w->GLCadencer1->stop();
        auto *mcu = clickPalette("单片机MCU");
        auto *scope = clickPalette("示波器");
        for (int i = 0; i < 4; ++i)
            circuit().canvas().NewConnection(mcu->Pins[PortPins[0][i]], scope->Pins[i], 0, 0);
        TFormOScopes window(w->simulator());
        w->MemoEditor->setPlainText(QStringList{"0 REM \"VAREDUD\"", "10 REM \"DDRB 255\"",
                                                "20 REM \"A = A + 1\"", "30 REM \"PORTB A\"",
                                                "40 REM \"GOTO 20\""}
                                        .join(u'\n'));
        QTest::mouseClick(w->ButtonRUN, Qt::LeftButton);
        w->simulator().scopeTraces().ButtonRunClick();
        for (int i = 0; i < 180; ++i) w->GLCadencer1Progress();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.refresh();
        QTest::qWait(50);
        QCOMPARE(w->simulator().scopeTraces().PointCount(0), 180);
        const QString out = QDir(QStringLiteral(VEVUZA_BUILD_DIR)).filePath("scope_window.png");
        QVERIFY(window.grab().save(out));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
