// An editor's selection on the canvas model alone: modifier clicks, the band,
// select all, arrow keys, and bend drags that would end on a foreign pin.
#include "canvas/interaction.h"

#include <QTest>

namespace {

CanvasMouse mouse(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
    CanvasMouse m;
    m.pos = p;
    m.button = Qt::LeftButton;
    m.buttons = held;
    m.modifiers = mods;
    return m;
}

struct Board {
    Canvas fc;
    CanvasInteraction in{fc};
    CanvasObject *a, *b, *c, *pinA, *pinB, *pinC;
    Wire *w;
    Board() {
        fc.Options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
        fc.HandleResize = false;
        a = fc.NewObject(10, 10, 40, 30, ShapeRectangle);
        b = fc.NewObject(100, 10, 40, 30, ShapeRectangle);
        c = fc.NewObject(10, 100, 40, 30, ShapeRectangle);
        pinA = fc.NewObject(50, 25, 0, 0, ShapeNone);
        pinB = fc.NewObject(100, 25, 0, 0, ShapeNone);
        pinC = fc.NewObject(30, 140, 0, 0, ShapeNone);
        a->AddChild(pinA);
        b->AddChild(pinB);
        c->AddChild(pinC);
        w = fc.NewConnection(pinA, pinB, 0, 0);
        in.PinAt = [this](QPoint client) -> CanvasObject * {
            const QPoint p = fc.ClientToCanvas(client);
            for (CanvasObject *pin : {pinA, pinB, pinC})
                if (qAbs(pin->Left() - p.x()) <= 3 && qAbs(pin->Top() - p.y()) <= 3) return pin;
            return nullptr;
        };
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        in.Press(mouse(p, Qt::LeftButton, mods));
        in.Release(mouse(p, Qt::NoButton, mods));
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        in.Press(mouse(from, Qt::LeftButton, mods));
        in.Move(mouse(from + QPoint(6, 6), Qt::LeftButton, mods));
        in.Move(mouse(to, Qt::LeftButton, mods));
        in.Release(mouse(to, Qt::NoButton, mods));
    }
};

} // namespace

class TestSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modifierClicksBandAndSelectAll() {
        Board t;
        t.click(QPoint(30, 20));
        t.click(QPoint(120, 20), Qt::ShiftModifier);
        t.click(QPoint(30, 115), Qt::ControlModifier);
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        t.click(QPoint(120, 20), Qt::ControlModifier);
        QCOMPARE(t.fc.SelectedObjectCount(), 2);
        // A click on one of several keeps it alone; a click on nothing clears.
        t.click(QPoint(30, 20));
        QCOMPARE(t.fc.SelectedObjectCount(), 1);
        QVERIFY(t.a->Selected());
        t.click(QPoint(300, 300));
        QCOMPARE(t.fc.SelectedObjectCount(), 0);
        // The band takes what it encloses whole: A and the wire's A end are not.
        t.drag(QPoint(300, 200), QPoint(5, 60));
        QCOMPARE(t.fc.SelectedObjectCount(), 1);
        QVERIFY(t.c->Selected());
        t.drag(QPoint(5, 5), QPoint(150, 50), Qt::ShiftModifier);
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        QCOMPARE(t.fc.SelectedConnectionCount(), 1);
        QVERIFY(t.in.Feedback().isEmpty());
        // Select all: bodies and wires, never the pins.
        t.fc.ClearSelection();
        QVERIFY(t.in.KeyDown(Qt::Key_A, Qt::ControlModifier));
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        QCOMPARE(t.fc.SelectedConnectionCount(), 1);
        QVERIFY(!t.pinA->Selected());
    }

    void arrowsAndDragsMoveTheWholeSelection() {
        Board t;
        t.click(QPoint(30, 20));
        t.click(QPoint(120, 20), Qt::ShiftModifier);
        t.w->AppendBendPoint(QPoint(75, 60));
        QVERIFY(t.in.KeyDown(Qt::Key_Left, {}));
        QVERIFY(t.in.KeyDown(Qt::Key_Down, {}));
        QCOMPARE(t.a->BoundsRect().topLeft(), QPoint(9, 11));
        QCOMPARE(t.b->BoundsRect().topLeft(), QPoint(99, 11));
        QCOMPARE(t.pinB->BoundsRect().topLeft(), QPoint(99, 26));
        QCOMPARE(t.w->Points(0), QPoint(74, 61)); // both ends moved, so the bend did
        t.drag(QPoint(30, 20), QPoint(60, 40));
        QCOMPARE(t.b->BoundsRect().topLeft(), QPoint(99 + 30, 11 + 20));
        QCOMPARE(t.c->BoundsRect().topLeft(), QPoint(10, 100));
        // Nothing selected: the arrows mean nothing to the canvas.
        t.fc.ClearSelection();
        QVERIFY(!t.in.KeyDown(Qt::Key_Left, {}));
    }

    void bendsNeverLandOnAForeignPin() {
        Board t;
        t.click(QPoint(75, 25)); // on the wire
        QVERIFY(t.w->Selected());
        t.drag(QPoint(75, 25), QPoint(30, 140)); // onto C's pin
        QCOMPARE(t.w->PointCount(), 0);
        t.drag(QPoint(75, 25), QPoint(75, 70));
        QCOMPARE(t.w->PointCount(), 1);
        t.drag(QPoint(75, 70), QPoint(30, 141)); // the existing bend stays put
        QCOMPARE(t.w->Points(0), QPoint(75, 70));
        t.drag(QPoint(75, 70), QPoint(50, 26)); // the wire's own end is fine
        QCOMPARE(t.w->Points(0), QPoint(50, 26));
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
