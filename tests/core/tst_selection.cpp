// An editor's selection on the canvas model alone: modifier clicks, the band,
// select all, arrow keys, and bend drags that would end on a foreign pin.
#include "canvas/interaction.h"
#include "core_printers.h"

#include <QTest>

namespace {

CanvasMouse mouse(Point p, MouseButtons held, KeyModifiers mods = {}) {
    CanvasMouse m;
    m.pos = p;
    m.button = Button::Left;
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
        in.PinAt = [this](Point client) -> CanvasObject * {
            const Point p = fc.ClientToCanvas(client);
            for (CanvasObject *pin : {pinA, pinB, pinC})
                if (qAbs(pin->Left() - p.x()) <= 3 && qAbs(pin->Top() - p.y()) <= 3) return pin;
            return nullptr;
        };
    }
    void click(Point p, KeyModifiers mods = {}) {
        in.Press(mouse(p, Button::Left, mods));
        in.Release(mouse(p, Button::None, mods));
    }
    void drag(Point from, Point to, KeyModifiers mods = {}) {
        in.Press(mouse(from, Button::Left, mods));
        in.Move(mouse(from + Point(6, 6), Button::Left, mods));
        in.Move(mouse(to, Button::Left, mods));
        in.Release(mouse(to, Button::None, mods));
    }
};

} // namespace

class TestSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modifierClicksBandAndSelectAll() {
        Board t;
        t.click(Point(30, 20));
        t.click(Point(120, 20), Modifier::Shift);
        t.click(Point(30, 115), Modifier::Control);
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        t.click(Point(120, 20), Modifier::Control);
        QCOMPARE(t.fc.SelectedObjectCount(), 2);
        // A click on one of several keeps it alone; a click on nothing clears.
        t.click(Point(30, 20));
        QCOMPARE(t.fc.SelectedObjectCount(), 1);
        QVERIFY(t.a->Selected());
        t.click(Point(300, 300));
        QCOMPARE(t.fc.SelectedObjectCount(), 0);
        // The band takes what it encloses whole: A and the wire's A end are not.
        t.drag(Point(300, 200), Point(5, 60));
        QCOMPARE(t.fc.SelectedObjectCount(), 1);
        QVERIFY(t.c->Selected());
        t.drag(Point(5, 5), Point(150, 50), Modifier::Shift);
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        QCOMPARE(t.fc.SelectedConnectionCount(), 1);
        QVERIFY(t.in.Feedback().isEmpty());
        // Select all: bodies and wires, never the pins.
        t.fc.ClearSelection();
        QVERIFY(t.in.KeyDown(Key::A, Modifier::Control));
        QCOMPARE(t.fc.SelectedObjectCount(), 3);
        QCOMPARE(t.fc.SelectedConnectionCount(), 1);
        QVERIFY(!t.pinA->Selected());
    }

    void arrowsAndDragsMoveTheWholeSelection() {
        Board t;
        t.click(Point(30, 20));
        t.click(Point(120, 20), Modifier::Shift);
        t.w->AppendBendPoint(Point(75, 60));
        QVERIFY(t.in.KeyDown(Key::Left, {}));
        QVERIFY(t.in.KeyDown(Key::Down, {}));
        QCOMPARE(t.a->BoundsRect().topLeft(), Point(9, 11));
        QCOMPARE(t.b->BoundsRect().topLeft(), Point(99, 11));
        QCOMPARE(t.pinB->BoundsRect().topLeft(), Point(99, 26));
        QCOMPARE(t.w->Points(0), Point(74, 61)); // both ends moved, so the bend did
        t.drag(Point(30, 20), Point(60, 40));
        QCOMPARE(t.b->BoundsRect().topLeft(), Point(99 + 30, 11 + 20));
        QCOMPARE(t.c->BoundsRect().topLeft(), Point(10, 100));
        // Nothing selected: the arrows mean nothing to the canvas.
        t.fc.ClearSelection();
        QVERIFY(!t.in.KeyDown(Key::Left, {}));
    }

    void bendsNeverLandOnAForeignPin() {
        Board t;
        t.click(Point(75, 25)); // on the wire
        QVERIFY(t.w->Selected());
        t.drag(Point(75, 25), Point(30, 140)); // onto C's pin
        QCOMPARE(t.w->PointCount(), 0);
        t.drag(Point(75, 25), Point(75, 70));
        QCOMPARE(t.w->PointCount(), 1);
        t.drag(Point(75, 70), Point(30, 141)); // the existing bend stays put
        QCOMPARE(t.w->Points(0), Point(75, 70));
        t.drag(Point(75, 70), Point(50, 26)); // the wire's own end is fine
        QCOMPARE(t.w->Points(0), Point(50, 26));
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
