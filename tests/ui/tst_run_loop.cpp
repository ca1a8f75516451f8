// The window's run loop as a student meets it, on the real frame clock: the
// blink lesson at a chosen speed through a rubber band drag, Stop while the
// run is paused, and the frame clock resting while nothing can change.
#include "canvas/canvas_view.h"
#include "canvas/hit_test.h"
#include "mainwindow/program_editor.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "window_rig.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {
const QString Examples = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/");

// How often the LED changes while the window runs for `ms` of real time.
int ledChanges(const quint8 &lit, int ms) {
    int changes = 0;
    quint8 last = lit;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QTest::qWait(5);
        if (lit != last) ++changes;
        last = lit;
    }
    return changes;
}
} // namespace

class TestRunLoop : public QObject {
    Q_OBJECT

    WindowRig rig;

    // A point of the canvas with nothing under it nor for 80 pixels right and down.
    QPoint emptyCanvasPoint() {
        const QSize size = rig.view()->size();
        for (int y = 10; y + 90 < size.height(); y += 10)
            for (int x = 10; x + 90 < size.width(); x += 10) {
                bool empty = true;
                for (int d = 0; d <= 80 && empty; d += 10)
                    empty = !canvasView(rig.w)->objectAtPoint(x + d, y + d) &&
                            canvasView(rig.w)->hitCodeAtPoint(x + d, y + d) == HitNowhere;
                if (empty) return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }
    const quint8 *blinkLoaded() {
        if (!rig.w->document().loadFrom(stdText(Examples + "blink.dps")) ||
            !rig.w->document().loadProgramFrom(stdText(Examples + "blink.txt")))
            return nullptr;
        for (int i = 0; i < rig.circuit().partCount(); ++i) {
            Part *p = rig.circuit().partAt(i);
            if (p->kind == PartClass::AnodeLed) return &static_cast<AnodeLed *>(p)->lit;
            if (p->kind == PartClass::CathodeLed) return &static_cast<CathodeLed *>(p)->lit;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { render::installFontSubstitutions(); }
    void init() { QVERIFY(rig.open()); }
    void cleanup() { rig.close(); }

    void blinkKeepsItsSpeedThroughARubberBand() {
        const quint8 *lit = blinkLoaded();
        QVERIFY(lit);
        QComboBox *speed = speedBox(rig.w);
        speed->setFocus();
        QTest::keyClick(speed, Qt::Key_End);
        QTest::keyClick(speed, Qt::Key_Up);
        QCOMPARE(speed->currentText(), QStringLiteral("每秒 1000 拍"));
        QTest::mouseClick(runButton(rig.w), Qt::LeftButton);
        // The window has been open a while: the stall after a drag lasted as long.
        QVERIFY(ledChanges(*lit, 1500) >= 10);

        const QPoint from = emptyCanvasPoint();
        QVERIFY(from.x() >= 0);
        QTest::mousePress(rig.view(), Qt::LeftButton, {}, from);
        for (int d = 10; d <= 80; d += 10) QTest::mouseMove(rig.view(), from + QPoint(d, d));
        QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, from + QPoint(80, 80));

        // At 1000 ticks a second the LED changes about every 52 ms.
        const quint64 ticks = rig.w->simulator().tickCount();
        QVERIFY2(ledChanges(*lit, 600) >= 5, "the LED stood still after the drag");
        QVERIFY(rig.w->simulator().tickCount() - ticks >= 300);
        // The run answers its buttons.
        QTest::mouseClick(stopButton(rig.w), Qt::LeftButton);
        QTRY_VERIFY(runButton(rig.w)->isEnabled());
    }

    // Stop ends a run paused at a breakpoint inside its loop.
    void stopWorksWhilePaused() {
        QVERIFY(blinkLoaded());
        const int line20 =
            rig.w->programLines().indexOf(QRegularExpression(QStringLiteral("^20 REM.*"))) + 1;
        QVERIFY(line20 > 0);
        QTest::mouseClick(programEditor(rig.w)->gutter(), Qt::LeftButton, {},
                          programEditor(rig.w)->gutterPointOf(line20));
        QTest::mouseClick(runButton(rig.w), Qt::LeftButton);
        QTRY_VERIFY(rig.w->simulator().pauseReason() == PauseReason::Breakpoint);
        QTest::mouseClick(continueButton(rig.w), Qt::LeftButton);
        QTRY_VERIFY(rig.w->simulator().pauseReason() == PauseReason::Breakpoint);
        QVERIFY(stopButton(rig.w)->isEnabled());
        QTest::mouseClick(stopButton(rig.w), Qt::LeftButton);
        QTRY_VERIFY(!rig.w->simulator().runState().running);
        QVERIFY(runButton(rig.w)->isEnabled());
        QVERIFY(messageView(rig.w)->toPlainText().endsWith(QStringLiteral("结束")));
    }

    // With nothing to change the frame clock stands still; a press on a
    // button, Run and the end of the run wake it as needed.
    void frameClockRestsUntilInput() {
        QTRY_VERIFY(!frameTimer(rig.w)->isActive());
        Circuit &c = rig.circuit();
        auto *button = placeAs<PushButton>(c, "常开按钮S1");
        auto *led = placeAs<AnodeLed>(c, "发光二极管LED3");
        wire(c, button, 0, led, 0); // lit while the button is up
        c.movePartTo(button->body, 200, 50);
        c.movePartTo(led->body, 320, 50);
        QTRY_COMPARE(led->lit, quint8(1));
        // The repaints of the new parts wake it for a moment once more.
        QTRY_VERIFY(!frameTimer(rig.w)->isActive());
        QTest::qWait(100);
        QTRY_VERIFY(!frameTimer(rig.w)->isActive());
        const quint64 ticks = rig.w->simulator().tickCount();
        QTest::qWait(200);
        QCOMPARE(rig.w->simulator().tickCount(), ticks);

        const QPoint press = rig.client(button->body, 30, 110);
        QTest::mousePress(rig.view(), Qt::LeftButton, {}, press);
        QVERIFY(frameTimer(rig.w)->isActive());
        QTRY_COMPARE(led->lit, quint8(0));
        QTRY_VERIFY(!frameTimer(rig.w)->isActive()); // held down, and settled
        QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, press);
        QTRY_COMPARE(led->lit, quint8(1));
        QTRY_VERIFY(!frameTimer(rig.w)->isActive());

        // A run keeps it going to its end, however quiet the circuit.
        place(c, "单片机MCU");
        programEditor(rig.w)->setPlainText(
            QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"WAIT 300\"\n20 REM \"END\""));
        rig.w->runControl().run();
        QVERIFY(frameTimer(rig.w)->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.w->simulator().runState().running, 10000);
        QTRY_VERIFY(!frameTimer(rig.w)->isActive());
        QVERIFY(messageView(rig.w)->toPlainText().endsWith(QStringLiteral("结束")));
    }
};

QTEST_MAIN(TestRunLoop)
#include "tst_run_loop.moc"
