// Editing the circuit in the window with real mouse and key events: undo and
// redo, selection, the Delete key, zoom, and the faults that made a wire look
// connected or left a program running on a new circuit.
#include "canvas/canvas_view.h"
#include "circuit_fixture.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "document/dps_writer.h"
#include "mainwindow/main_window.h"
#include "mainwindow/part_palette.h"
#include "render/render_style.h"
#include "window_rig.h"
#include "window_widgets.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

class TestCanvasEditing : public QObject {
    Q_OBJECT

    WindowRig rig;
    QuietUi &ui = rig.ui;
    std::unique_ptr<MainWindow> &w = rig.w;
    QStringList &asked = rig.dialogs.asked; // titles of the dialogs shown
    int &answer = rig.dialogs.answer;

    QWidget *view() { return rig.view(); }
    Circuit &circuit() { return rig.circuit(); }
    Canvas &canvas() { return w->simulator().canvas(); }
    QPoint at(const CanvasObject *o, int dx = 0, int dy = 0) {
        return canvasView(w)->canvasToClient(QPoint(o->left() + dx, o->top() + dy));
    }
    QPoint middle(const Part *p) { return at(p->body, p->width / 2, p->height / 2); }
    Part *place(const char *caption) {
        const int s = slotOf(caption);
        QListWidgetItem *it = partPalette(w)->item(s);
        QListWidget *list = it->listWidget();
        partPalette(w)->setCurrentWidget(list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        return circuit().slot(s);
    }
    // Press, move in two steps (past the click distance first) and release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(view(), Qt::LeftButton, mods, from);
        QTest::mouseMove(view(), from + QPoint(8, 8));
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, mods, to);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QTest::qWait(QApplication::doubleClickInterval() + 20); // never a double-click
        QTest::mouseClick(view(), Qt::LeftButton, mods, p);
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(canvasView(w), Qt::Key(k), mods);
        rig.dialogs.settle(); // a question the key raised is asked and answered
    }
    QByteArray text() { return QByteArray::fromStdString(writeDocument(circuit())); }

private Q_SLOTS:
    void initTestCase() { render::installFontSubstitutions(); }

    void init() {
        ui = QuietUi();
        QVERIFY(rig.open());
        answer = DeletePartDialog::ResultDelete;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        canvasView(w)->setFocus();
    }
    void cleanup() { rig.close(); }

    void undoEverythingBackToAnEmptyDocumentThenRedo() {
        const QByteArray empty = text();
        Part *vcc = place("电源正VCC");
        drag(middle(vcc), middle(vcc) + QPoint(40, 30));
        Part *led = place("发光二极管LED3");
        drag(middle(led), middle(led) + QPoint(220, 90));
        const QPoint a = at(vcc->pins[0]), b = at(led->pins[0]);
        click(a);
        click(b);
        QCOMPARE(canvas().connectionCount(), 1);
        drag(middle(vcc), middle(vcc) + QPoint(0, 60)); // already selected by the press
        click(middle(led));
        key(Qt::Key_Delete);
        QCOMPARE(asked, QStringList{"删除元件"});
        QCOMPARE(circuit().partCount(), 1);
        QCOMPARE(canvas().connectionCount(), 0);
        const QByteArray done = text();
        QCOMPARE(w->history().count(), 7);
        QCOMPARE(undoButton(w)->toolTip(), QStringLiteral("撤销删除元件 (Ctrl+Z)"));

        // Back, step by step, with the keys and the button.
        QStringList undone;
        while (w->history().canUndo()) {
            undone << qtText(w->history().undoText());
            if (undone.size() % 2)
                key(Qt::Key_Z, Qt::ControlModifier);
            else
                QTest::mouseClick(undoButton(w), Qt::LeftButton);
        }
        QCOMPARE(undone,
                 (QStringList{"删除元件", "移动", "连线", "移动", "放置元件", "移动", "放置元件"}));
        QCOMPARE(circuit().partCount(), 0);
        QCOMPARE(canvas().objectCount(), 0);
        QCOMPARE(text(), empty);
        QVERIFY(!undoButton(w)->isEnabled());
        QVERIFY(w->document().askToSave()); // nothing left worth a question
        QCOMPARE(ui.questions, 0);

        // And forward again, with both redo keys, to the very same circuit.
        for (int i = 0; w->history().canRedo(); ++i)
            key(i % 2 ? Qt::Key_Y : Qt::Key_Z,
                i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(), done);
        QCOMPARE(circuit().partCount(), 1);
        QCOMPARE(circuit().partAt(0)->kind, PartClass::PowerRail);
    }

    void undoToTheSavedStateIsUnmodifiedAndOpenClearsTheHistory() {
        QTemporaryDir dir;
        ui.saveTo = ui.openFrom = dir.filePath("u.dps");
        Part *gnd = place("电源负GND");
        QTest::mouseClick(saveAsButton(w), Qt::LeftButton);
        QVERIFY(!w->document().modifiedTest());
        drag(middle(gnd), middle(gnd) + QPoint(50, 50));
        QVERIFY(w->document().modifiedTest());
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!w->document().modified());
        QVERIFY(!w->document().modifiedTest());
        QVERIFY(w->history().canUndo()); // the placing, from before the save
        QTest::mouseClick(openButton(w), Qt::LeftButton);
        QCOMPARE(circuit().partCount(), 1);
        QVERIFY(!w->history().canUndo() && !w->history().canRedo());
        QTest::mouseClick(newButton(w), Qt::LeftButton);
        QVERIFY(!undoButton(w)->isEnabled());
    }

    void selectionGrowsMovesAndDeletesAsOne() {
        Part *k0 = place("开关K0");
        Part *k1 = place("开关K1");
        drag(middle(k1), middle(k1) + QPoint(40, 80));
        Part *k2 = place("开关K2");
        drag(middle(k2), middle(k2) + QPoint(40, 160));
        // Shift and Ctrl add; Ctrl again removes.
        click(middle(k0));
        QCOMPARE(canvas().selectedObjectCount(), 1);
        click(middle(k1), Qt::ShiftModifier);
        QCOMPARE(canvas().selectedObjectCount(), 2);
        click(middle(k2), Qt::ControlModifier);
        QCOMPARE(canvas().selectedObjectCount(), 3);
        click(middle(k2), Qt::ControlModifier);
        QCOMPARE(canvas().selectedObjectCount(), 2);
        QVERIFY(!k2->body->selected());
        // Arrows and a drag move both; one undo step per drag.
        const QPoint p0 = qtRect(k0->body->boundsRect()).topLeft(),
                     p1 = qtRect(k1->body->boundsRect()).topLeft();
        const QPoint p2 = qtRect(k2->body->boundsRect()).topLeft();
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        QCOMPARE(qtRect(k0->body->boundsRect()).topLeft(), p0 + QPoint(2, 1));
        QCOMPARE(qtRect(k1->body->boundsRect()).topLeft(), p1 + QPoint(2, 1));
        const int steps = w->history().count();
        drag(middle(k0), middle(k0) + QPoint(60, 10));
        QCOMPARE(qtRect(k1->body->boundsRect()).topLeft(), p1 + QPoint(62, 11));
        QCOMPARE(w->history().count(), steps + 1);
        QCOMPARE(qtRect(k2->body->boundsRect()).topLeft(), p2); // not selected: stays
        // A click on one of them keeps it alone; a click on empty canvas clears.
        click(middle(k1));
        QCOMPARE(canvas().selectedObjectCount(), 1);
        click(QPoint(view()->width() - 20, view()->height() - 20)); // empty canvas
        QCOMPARE(canvas().selectedObjectCount(), 0);
        // A band around K1 and K2 selects those two; Ctrl+A everything.
        const QRect around = qtRect(k1->body->boundsRect()).united(qtRect(k2->body->boundsRect()));
        drag(canvasView(w)->canvasToClient(around.topLeft() - QPoint(20, 5)),
             canvasView(w)->canvasToClient(around.bottomRight() + QPoint(5, 5)));
        QCOMPARE(canvas().selectedObjectCount(), 2);
        QVERIFY(k1->body->selected() && k2->body->selected());
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(canvas().selectedObjectCount(), 3);
        // Delete asks once for the lot; cancelling keeps everything.
        answer = DeletePartDialog::ResultCancel;
        key(Qt::Key_Delete);
        QCOMPARE(circuit().partCount(), 3);
        answer = DeletePartDialog::ResultDelete;
        key(Qt::Key_Delete);
        QCOMPARE(asked, (QStringList{"删除3个元件", "删除3个元件"}));
        QCOMPARE(circuit().partCount(), 0);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(circuit().partCount(), 3);
        QCOMPARE(circuit().partAt(1)->kind, PartClass::ToggleSwitch);
        QCOMPARE(circuit().slot(slotOf("开关K1")), circuit().partAt(1));
    }

    // The question named only the wires chosen and then deleted the ones on
    // the chosen parts' pins as well.
    // A double click's question comes after the press has been handled: the
    // canvas's input returns with nothing asked and nothing changed, the dialog
    // then shows window-modal without an event loop of its own, and its button
    // acts when clicked, as one step to undo.
    void doubleClickAsksOnceThePressIsDone_data() {
        QTest::addColumn<bool>("onWire");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("wires");
        QTest::addColumn<int>("style");
        QTest::newRow("wire restyled") << true << "确定" << 2 << 1 << int(WireElbowVertical);
        QTest::newRow("wire deleted") << true << "删除" << 2 << 0 << -1;
        QTest::newRow("wire kept") << true << "取消" << 2 << 1 << int(WireStraight);
        QTest::newRow("part deleted") << false << "删除" << 1 << 0 << -1;
        QTest::newRow("part kept") << false << "取消" << 2 << 1 << int(WireStraight);
    }
    void doubleClickAsksOnceThePressIsDone() {
        QFETCH(bool, onWire);
        QFETCH(QString, button);
        QFETCH(int, parts);
        QFETCH(int, wires);
        QFETCH(int, style);
        rig.dialogs.answering = false;
        Part *vcc = place("电源正VCC");
        Part *led = place("发光二极管LED3");
        circuit().movePartTo(vcc->body, 40, 100);
        circuit().movePartTo(led->body, 300, 100);
        Wire *wired = wire(circuit(), vcc, 0, led, 0);
        w->history().clear();
        const QPoint a = at(vcc->pins[0], 2, 2), b = at(led->pins[0], 2, 2);
        const QPoint target = onWire ? (a + b) / 2 : middle(vcc);
        QDialog *dialog = onWire ? static_cast<QDialog *>(rig.wireStyle.get())
                                 : static_cast<QDialog *>(rig.deletePart.get());
        const QByteArray before = text();

        QTest::mouseDClick(view(), Qt::LeftButton, {}, target);
        QVERIFY(!dialog->isVisible()); // the press returned first
        QVERIFY(asked.isEmpty());
        QCOMPARE(text(), before);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(text(), before); // nothing acts before the answer

        if (onWire) rig.wireStyle->checkRadio(2);
        QPushButton *answer = nullptr;
        for (QPushButton *p : dialog->findChildren<QPushButton *>())
            if (p->text() == button) answer = p;
        QVERIFY(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(circuit().partCount(), parts);
        QCOMPARE(canvas().connectionCount(), wires);
        if (style >= 0) QCOMPARE(int(wired->style()), style);
        // A change is one step, undone whole; an answer that changes nothing is none.
        QCOMPARE(w->history().count(), text() == before ? 0 : 1);
        if (w->history().canUndo()) {
            QVERIFY(w->history().undo());
            QCOMPARE(text(), before);
        }
    }

    void theDeleteQuestionCountsTheWiresThatGo() {
        Part *k0 = place("开关K0");
        Part *k1 = place("开关K1");
        Part *led = place("发光二极管LED3");
        circuit().movePartTo(k0->body, 40, 40);
        circuit().movePartTo(k1->body, 40, 240);
        circuit().movePartTo(led->body, 400, 100);
        wire(circuit(), k0, 0, led, 0);
        Wire *fromK1 = wire(circuit(), k1, 0, led, 0);
        answer = DeletePartDialog::ResultCancel;
        click(middle(k0));
        click(middle(k1), Qt::ShiftModifier);
        QCOMPARE(canvas().selectedConnectionCount(), 0);
        key(Qt::Key_Delete);
        // A chosen wire that is also on a chosen part counts once.
        click(middle(k1));
        canvas().setSelected(fromK1, true);
        key(Qt::Key_Delete);
        QCOMPARE(asked, (QStringList{"删除2个元件和2条连线", "删除1个元件和1条连线"}));
        QCOMPARE(canvas().connectionCount(), 2);
        answer = DeletePartDialog::ResultDelete;
        click(middle(k0));
        click(middle(k1), Qt::ShiftModifier);
        key(Qt::Key_Delete);
        QCOMPARE(asked.last(), QStringLiteral("删除2个元件和2条连线"));
        QCOMPARE(canvas().connectionCount(), 0);
        QCOMPARE(circuit().partCount(), 1);
    }

    // A press on a pin lying on a selected wire, dragged to another pin, used to
    // bend the wire onto that pin: it looked connected and was not.
    void noDragMakesAWireLookConnected() {
        Part *vcc = place("电源正VCC");
        Part *led = place("发光二极管LED3");
        drag(middle(led), middle(led) + QPoint(300, 0));
        Part *k0 = place("开关K0");
        drag(middle(k0), middle(k0) + QPoint(100, 200));
        Part *gnd = place("电源负GND");
        click(at(vcc->pins[0]));
        click(at(led->pins[0]));
        QCOMPARE(canvas().connectionCount(), 1);
        Wire *wire = canvas().connectionAt(0);
        // The ground pin sits on the middle of the wire (a layout, not the test).
        const QPoint mid = (qtRect(vcc->pins[0]->boundsRect()).topLeft() +
                            qtRect(led->pins[0]->boundsRect()).topLeft()) /
                           2;
        circuit().movePartTo(gnd->body, gnd->body->left() + mid.x() - gnd->pins[0]->left(),
                             gnd->body->top() + mid.y() - gnd->pins[0]->top());
        w->history().clear();
        const QPoint onWire = at(gnd->pins[0]) + QPoint(12, 0); // on the wire, off the pin
        click(onWire);
        QVERIFY(wire->selected());
        // From the pin on the wire to the switch's pin: no bend at all.
        drag(at(gnd->pins[0]), at(k0->pins[0]));
        QCOMPARE(wire->pointCount(), 0);
        // From the wire itself to the switch's pin: the bend is refused.
        click(onWire);
        drag(onWire, at(k0->pins[0]));
        QCOMPARE(wire->pointCount(), 0);
        // Anywhere else a bend is made as always.
        click(onWire);
        drag(onWire, onWire + QPoint(0, 40));
        QCOMPARE(wire->pointCount(), 1);
        QCOMPARE(qtText(w->history().undoText()), QStringLiteral("拐点"));

        // A part dragged so that its pin lies on the wire goes back, says why,
        // and leaves nothing to undo.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(wire->pointCount(), 0);
        const QRect before = qtRect(k0->body->boundsRect());
        const QPoint quarter = (3 * qtRect(vcc->pins[0]->boundsRect()).topLeft() +
                                qtRect(led->pins[0]->boundsRect()).topLeft()) /
                               4;
        click(middle(k0));
        drag(middle(k0), middle(k0) + canvasView(w)->canvasToClient(quarter) - at(k0->pins[0]));
        QCOMPARE(qtRect(k0->body->boundsRect()), before);
        QTRY_COMPARE(QToolTip::text(), EditController::MoveRefusedText);
        QVERIFY(!w->history().canUndo());
        // Ten units below the wire it moves as always.
        drag(middle(k0),
             middle(k0) + canvasView(w)->canvasToClient(quarter + QPoint(0, 10)) - at(k0->pins[0]));
        QCOMPARE(qtRect(k0->pins[0]->boundsRect()).topLeft(), quarter + QPoint(0, 10));
        QCOMPARE(qtText(w->history().undoText()), QStringLiteral("移动"));
    }

    // A wire clicked from pin to pin straight over a third pin, and a part
    // dropped with its pin on another part's pin, looked joined and were not.
    void noNewWireOrDropMakesAPinLookConnected() {
        Part *vcc = place("电源正VCC");
        Part *led = place("发光二极管LED3");
        Part *gnd = place("电源负GND");
        // The ground's pin halfway between the two others (a layout, not the test).
        auto putPin = [this](Part *p, QPoint canvasPoint) {
            circuit().movePartTo(p->body, p->body->left() + canvasPoint.x() - p->pins[0]->left(),
                                 p->body->top() + canvasPoint.y() - p->pins[0]->top());
        };
        const QPoint v = qtRect(vcc->pins[0]->boundsRect()).topLeft();
        putPin(led, v + QPoint(300, 0));
        putPin(gnd, v + QPoint(150, 0));
        w->history().clear();
        const QByteArray before = text();

        click(at(vcc->pins[0]));
        click(at(led->pins[0]));
        QCOMPARE(canvas().connectionCount(), 0);
        QTRY_COMPARE(QToolTip::text(), EditController::WireRefusedText);
        QCOMPARE(text(), before);
        QVERIFY(!w->history().canUndo());

        // The LED dragged so its pin lies on the ground's pin goes back.
        const QRect home = qtRect(led->body->boundsRect());
        click(middle(led));
        drag(middle(led), middle(led) + at(gnd->pins[0]) - at(led->pins[0]));
        QCOMPARE(qtRect(led->body->boundsRect()), home);
        QTRY_COMPARE(QToolTip::text(), EditController::PinOnPinRefusedText);
        QVERIFY(!w->history().canUndo());

        // Moved out of the line, the same two clicks make the wire.
        click(middle(gnd));
        drag(middle(gnd), middle(gnd) + QPoint(0, 60));
        click(at(vcc->pins[0]));
        click(at(led->pins[0]));
        QCOMPARE(canvas().connectionCount(), 1);
    }

    // The circuit's keys belong to the canvas: in the program editor, Ctrl+Z,
    // Delete and Ctrl+A act on the text.
    void theProgramEditorKeepsItsOwnKeys() {
        Part *k0 = place("开关K0");
        click(middle(k0));
        programEditor(w)->setFocus();
        QTest::keyClicks(programEditor(w), QStringLiteral("10 REM"));
        QTest::keyClick(programEditor(w), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(programEditor(w), Qt::Key_Delete);
        QVERIFY(programEditor(w)->toPlainText().isEmpty());
        QTest::keyClick(programEditor(w), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(programEditor(w)->toPlainText(), QStringLiteral("10 REM"));
        QVERIFY(asked.isEmpty());
        QCOMPARE(circuit().partCount(), 1);
        QVERIFY(k0->body->selected());
        QCOMPARE(w->history().count(), 1);
    }

    void newDuringARunStopsTheProgram() {
        place("单片机MCU");
        programEditor(w)->setPlainText(
            QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"WAIT 50\"\n20 REM \"GOTO 10\""));
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QVERIFY(w->simulator().runState().running);
        w->runControl().tick();
        QTest::mouseClick(newButton(w), Qt::LeftButton);
        QCOMPARE(ui.questions, 1);
        QVERIFY(!w->simulator().runState().running);
        QVERIFY(runButton(w)->isEnabled());
        QVERIFY(!stopButton(w)->isEnabled() && !pauseButton(w)->isEnabled());
        QCOMPARE(circuit().partCount(), 0);
        for (int i = 0; i < 5; ++i) w->runControl().tick();
        QVERIFY(messageView(w)->toPlainText().isEmpty());
    }

    void zoomIsAViewSettingWithExactHits() {
        Part *vcc = place("电源正VCC");
        Part *led = place("发光二极管LED3");
        drag(middle(led), middle(led) + QPoint(160, 40));
        Part *k0 = place("开关K0");
        drag(middle(k0), middle(k0) + QPoint(20, 150));
        CanvasView *v = canvasView(w);
        key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(v->zoom(), 1.25);
        key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(v->zoom(), 2.0);
        // Hits at 200%: each of the two pixels of the body's first inner unit is
        // on the LED, the pixel before them (its outline) is not.
        const QPoint inner =
            canvasView(w)->canvasToClient(qtRect(led->body->boundsRect()).topLeft() + QPoint(1, 1));
        QVERIFY(v->hitCodeAtPoint(inner.x(), inner.y()) & HitOnObject);
        QVERIFY(v->hitCodeAtPoint(inner.x() + 1, inner.y() + 1) & HitOnObject);
        QVERIFY(!(v->hitCodeAtPoint(inner.x() - 1, inner.y()) & HitOnObject));
        QVERIFY(!(v->hitCodeAtPoint(inner.x(), inner.y() - 1) & HitOnObject));
        QCOMPARE(v->objectAtPoint(inner.x(), inner.y()), led->body);
        // Wiring works on the zoomed pins.
        click(at(vcc->pins[0]));
        click(at(led->pins[0]));
        QCOMPARE(canvas().connectionCount(), 1);
        // Ctrl+wheel, clamped at both ends.
        for (int i = 0; i < 8; ++i) {
            const QPointF c = view()->rect().center();
            QWheelEvent e(c, view()->mapToGlobal(c), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view(), &e);
        }
        QCOMPARE(v->zoom(), CanvasView::MaxZoom);
        for (int i = 0; i < 20; ++i) key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(v->zoom(), CanvasView::MinZoom);
        click(at(k0->pins[1]));
        click(at(vcc->pins[0]));
        QCOMPARE(canvas().connectionCount(), 2);
        QCOMPARE(canvas().connectionAt(1)->source(), k0->pins[1]);
        key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(v->zoom(), 1.0);
        // Fit to window: the whole diagram shows, never enlarged past 100%.
        v->fitToWindow();
        QCOMPARE(v->zoom(), 1.0);
        // Far enough to need a zoom below 100%, near enough to fit at the
        // smallest zoom in the default window's canvas.
        circuit().movePartTo(led->body, 900, 700);
        QCoreApplication::processEvents();
        v->fitToWindow();
        QVERIFY(v->zoom() < 1.0);
        const QRect whole = qtRect(canvas().diagramExtent());
        QVERIFY(view()->rect().contains(canvasView(w)->canvasToClient(whole.bottomRight())));
        // Zooming is no edit: the history holds only the two wires since the move.
        QCOMPARE(qtText(w->history().undoText()), QStringLiteral("连线"));
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(qtText(w->history().undoText()), QStringLiteral("移动"));
    }
};

QTEST_MAIN(TestCanvasEditing)
#include "tst_canvas_editing.moc"
