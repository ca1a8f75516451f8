// Undo and redo of every kind of edit: each restores the saved text of the
// document exactly (part-list order, wires, styles, bend points), keeps the
// canvas order nets are read in, and leaves the other parts' state alone.
#include "canvas/interaction.h"
#include "circuit_fixture.h"
#include "core_printers.h"
#include "document/dps_writer.h"
#include "editor/edit_history.h"
#include "qt_core_types.h"

#include <QTest>

#include <stdexcept>

namespace {

// Object order by owning part and pin: what the canvas order means to nets.
QList<QPair<int, int>> objectOrder(const Circuit &c) {
    QList<QPair<int, int>> out;
    for (int i = 0; i < c.canvas().objectCount(); ++i) {
        // Indices are compared instead of pointers because a part that undo brings back need not
        // be the same object.
        const auto [p, pin] = c.findPartPin(c.canvas().objectAt(i));
        out.append({p, pin});
    }
    return out;
}

} // namespace

// Each test takes the saved text of a circuit, brackets edits between begin() and end() or in a
// Scope, and expects undo to give that text back. The history is created after the circuit is set
// up, so the setup itself is not a step that can be undone.
class TestEditHistory : public QObject {
    Q_OBJECT

    // VCC, a switch, two LEDs and a gate, four wires, one with bends.
    void build(Circuit &c) {
        // The order of placing and wiring is fixed, since the tests address parts and wires by
        // number. Parts are 0 VCC, 1 K1, 2 LED0, 3 the gate and 4 LED1; wires are 0 VCC to K1, 1
        // K1 to LED0, 2 LED0 to the gate and 3 the gate to LED1.
        Part *vcc = place(c, "电源正VCC");
        Part *k1 = place(c, "开关K1");
        Part *led = place(c, "发光二极管LED0");
        Part *gate = place(c, "与门1");
        Part *led2 = place(c, "发光二极管LED1");
        c.movePartTo(k1->body, 100, 0);
        c.movePartTo(led->body, 200, 40);
        c.movePartTo(gate->body, 300, 80);
        c.movePartTo(led2->body, 400, 120);
        wire(c, vcc, 0, k1, 0);
        Wire *w = wire(c, k1, 1, led, 0);
        w->appendBendPoint(Point(150, 90));
        w->appendBendPoint(Point(180, 90));
        wire(c, led, 0, gate, 0)->setStyle(WireElbowHorizontal);
        wire(c, gate, 2, led2, 0);
        // With K1 closed, VCC reaches LED0, which the level check at the end of the edit test
        // needs.
        c.setSwitchClosed(static_cast<ToggleSwitch *>(k1), true);
    }

private Q_SLOTS:
    void undoAndRedoRestoreEveryEdit_data() {
        // The number picks the case in the switch of the test function, so rows and cases must be
        // kept in step.
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        // Parts and wires selected after the undo, and after the redo.
        QTest::addColumn<Point>("undoSelects");
        QTest::addColumn<Point>("redoSelects");
        // Undo takes the placed part away and leaves nothing selected; redo selects the part it
        // puts back.
        QTest::newRow("place") << 0 << "放置元件" << Point(0, 0) << Point(1, 0);
        // Part 2 is LED0, which has wires 1 and 2 on it, so undo brings back and selects one part
        // and two wires.
        QTest::newRow("delete a wired part in the middle")
            << 1 << "删除元件" << Point(1, 2) << Point(0, 0);
        // The wire between the two moved parts moved its bends; the others
        // only follow their ends.
        QTest::newRow("move with wires") << 2 << "移动" << Point(2, 1) << Point(2, 1);
        QTest::newRow("wire") << 3 << "连线" << Point(0, 0) << Point(0, 1);
        QTest::newRow("delete a wire") << 4 << "删除连线" << Point(0, 1) << Point(0, 0);
        QTest::newRow("wire style") << 5 << "连线样式" << Point(0, 1) << Point(0, 1);
        QTest::newRow("bend points") << 6 << "拐点" << Point(0, 1) << Point(0, 1);
        QTest::newRow("resize") << 7 << "调整大小" << Point(1, 0) << Point(1, 0);
        // Three wires return although one was deleted by hand: wire 3 directly, wire 2 along with
        // the gate and wire 0 along with VCC.
        QTest::newRow("delete two parts and a wire")
            << 8 << "删除元件" << Point(2, 3) << Point(0, 0);
    }
    void undoAndRedoRestoreEveryEdit() {
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(Point, undoSelects);
        QFETCH(Point, redoSelects);
        Simulator sim;
        Circuit &c = sim.circuit();
        build(c);
        EditHistory history(c);
        const QByteArray before = QByteArray::fromStdString(writeDocument(c));
        const auto orderBefore = objectOrder(c);
        Canvas &canvas = c.canvas();

        history.begin();
        switch (edit) {
        case 0: place(c, "2位数码管"); break;
        case 1: c.deletePart(c.partAt(2)); break;
        case 2: {
            // The move applies to the selection, so anything selected earlier would be carried
            // along and change the expected counts.
            canvas.clearSelection();
            canvas.setSelected(c.partAt(1)->body, true);
            canvas.setSelected(c.partAt(2)->body, true);
            CanvasInteraction in(canvas);
            in.moveSelection(Point(13, -7));
            break;
        }
        case 3: wire(c, c.partAt(0), 0, c.partAt(4), 0); break;
        case 4: canvas.removeConnection(canvas.connectionAt(1)); break;
        case 5: canvas.connectionAt(0)->setStyle(WireElbowVertical); break;
        // Wire 1 is the one that build() gave bend points, so index 0 exists.
        case 6: canvas.connectionAt(1)->setBendPoint(0, Point(1, 2)); break;
        case 7: {
            CanvasObject *b = c.partAt(3)->body;
            // The gate grows from 111 x 79 to 115 x 81 with its corner in place.
            b->setBounds(b->left(), b->top(), b->width() + 4, b->height() + 2);
            break;
        }
        case 8:
            canvas.removeConnection(canvas.connectionAt(3));
            // The higher index goes first. Deleting part 0 first would move the gate down to 2,
            // and partAt(3) would then be LED1.
            c.deletePart(c.partAt(3));
            c.deletePart(c.partAt(0));
            break;
        }
        QVERIFY(history.end());
        const QByteArray after = QByteArray::fromStdString(writeDocument(c));
        QVERIFY(after != before || edit == 7); // a size is not saved
        const Size gateSize = c.partAt(3)->body->boundsRect().size();
        QCOMPARE(qtText(history.undoText()), text);

        // The second round undoes what redo has just rebuilt, so a step has to stay usable after
        // parts and wires were recreated. The loop ends in the redone state.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(history.undo());
            QCOMPARE(QByteArray::fromStdString(writeDocument(c)), before);
            QCOMPARE(objectOrder(c), orderBefore);
            QCOMPARE(Point(canvas.selectedObjectCount(), canvas.selectedConnectionCount()),
                     undoSelects);
            // Equal saved texts prove nothing about a resize, so the gate's original size is
            // compared directly.
            if (edit == 7) QCOMPARE(c.partAt(3)->body->boundsRect().size(), Size(111, 79));
            QCOMPARE(qtText(history.redoText()), text);
            // The whole edit, even the one with three deletions, is a single step, so one undo
            // empties the undo side.
            QVERIFY(!history.canUndo());
            QVERIFY(history.redo());
            QCOMPARE(QByteArray::fromStdString(writeDocument(c)), after);
            QCOMPARE(c.partAt(3)->body->boundsRect().size(), gateSize);
            QCOMPARE(Point(canvas.selectedObjectCount(), canvas.selectedConnectionCount()),
                     redoSelects);
        }
        // The switch kept its state through everything that did not recreate it.
        if (edit != 1 && edit != 8) {
            auto *k1 = static_cast<ToggleSwitch *>(c.slot(slotOf("开关K1")));
            QVERIFY(k1->closed);
        }
        // The restored circuit still conducts: the LED's net is driven through K1.
        QVERIFY(history.undo());
        // For the edits that removed VCC, LED0 or a wire between them, a level of 1 shows that the
        // returned wires really join the pins and are not just drawn.
        runTicks(sim, 3);
        QCOMPARE(levelChar(c, c.partAt(2)->pins[0]), '1');
    }

    void anActionThatChangesNothingIsNoStep() {
        Simulator sim;
        build(sim.circuit());
        EditHistory history(sim.circuit());
        history.begin();
        // build() closed the switch, so this does change its state. The history still records
        // nothing, because operating a switch does not count as an edit.
        sim.circuit().setSwitchClosed(
            static_cast<ToggleSwitch *>(sim.circuit().slot(slotOf("开关K1"))), false);
        QVERIFY(!history.end());
        QCOMPARE(history.count(), 0);
    }

    void keyMovesJoinAndANewEditEndsRedo() {
        Simulator sim;
        Circuit &c = sim.circuit();
        build(c);
        EditHistory history(c);
        const QByteArray start = QByteArray::fromStdString(writeDocument(c));
        Part *gate = c.partAt(3);
        for (int i = 0; i < 5; ++i) {
            history.begin();
            c.movePartTo(gate->body, gate->body->left() + 1, gate->body->top());
            // The key 1 lets a step join the one before it, so five moves of one pixel become a
            // single step from x 300 to 305.
            history.end(1);
        }
        QCOMPARE(history.count(), 1);
        // Another part moved by key is a step of its own.
        history.begin();
        c.movePartTo(c.partAt(4)->body, 0, 300);
        history.end(1);
        QCOMPARE(history.count(), 2);
        QVERIFY(history.undo());
        // The first undo returns LED1; this one takes back all five gate moves together.
        QVERIFY(history.undo());
        QCOMPARE(QByteArray::fromStdString(writeDocument(c)), start);
        history.begin();
        place(c, "电源负GND");
        history.end();
        QVERIFY(!history.canRedo());
        // Both earlier steps were undone and then dropped by the new edit, which leaves just the
        // placing of GND.
        QCOMPARE(history.count(), 1);
    }

    void aScopeEndsItsActionHoweverItIsLeft() {
        Simulator sim;
        Circuit &c = sim.circuit();
        build(c);
        EditHistory history(c);
        const QByteArray start = QByteArray::fromStdString(writeDocument(c));
        // Left by an exception half way: what was done is still one step.
        try {
            // The constructor begins the action and the destructor ends it. Unwinding destroys the
            // scope before the handler is entered, so the action is closed by the time the checks
            // run.
            const EditHistory::Scope edit(history);
            c.deletePart(c.partAt(4));
            throw std::runtime_error("interrupted");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!history.inAction());
        QCOMPARE(history.count(), 1);
        // Left by an early return, with the key that joins held-key moves.
        Part *gate = c.partAt(3);
        // The two calls move the gate by 1 and then by 2. Sharing key 1 and the same part, they
        // join into one step, which with the deletion above makes a count of 2.
        auto nudge = [&](bool stopEarly) {
            const EditHistory::Scope edit(history, 1);
            c.movePartTo(gate->body, gate->body->left() + 1, gate->body->top());
            if (stopEarly) return;
            c.movePartTo(gate->body, gate->body->left() + 1, gate->body->top());
        };
        nudge(true);
        nudge(false);
        QVERIFY(!history.inAction());
        QCOMPARE(history.count(), 2);
        QVERIFY(history.undo());
        QVERIFY(history.undo());
        QCOMPARE(QByteArray::fromStdString(writeDocument(c)), start);
    }

    void aChangeBehindItsBackClearsInsteadOfUndoingTheWrongThing() {
        Simulator sim;
        Circuit &c = sim.circuit();
        build(c);
        EditHistory history(c);
        history.begin();
        c.deletePart(c.partAt(4));
        history.end();
        place(c, "电源负GND"); // not bracketed
        // The recorded step no longer fits the circuit as it now stands, so undo refuses, drops
        // the history and leaves the parts alone.
        QVERIFY(!history.undo());
        QCOMPARE(history.count(), 0);
        // Five parts, less the deleted LED1, plus GND: the refused undo put nothing back.
        QCOMPARE(c.partCount(), 5);
    }

    void aPartThatLostItsSlotComesBackWithoutTakingIt() {
        Simulator sim;
        Circuit &c = sim.circuit();
        Part *first = place(c, "电源正VCC");
        // The newer part takes over the slot, which leaves the first one in the part list with no
        // slot, reported as -1.
        Part *second = c.createInSlot(slotOf("电源正VCC")); // as a document with two does
        c.movePartTo(second->body, 50, 50);
        QCOMPARE(c.slotOf(first), -1);
        EditHistory history(c);
        const QByteArray before = QByteArray::fromStdString(writeDocument(c));
        history.begin();
        c.deletePart(first);
        history.end();
        QVERIFY(history.undo());
        QCOMPARE(QByteArray::fromStdString(writeDocument(c)), before);
        // The restored part is back in its old place in the document, yet the slot must still
        // point to the part that held it when the deletion was made.
        QCOMPARE(c.slot(slotOf("电源正VCC")), second);
    }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edit_history.moc"
