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
    Canvas canvas;
    CanvasInteraction in{canvas};
    CanvasObject *a, *b, *c, *pinA, *pinB, *pinC;
    Wire *w;
    Board() {
        canvas.options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
        canvas.resizeHandles = false;
        a = canvas.newObject(10, 10, 40, 30, ShapeRectangle);
        b = canvas.newObject(100, 10, 40, 30, ShapeRectangle);
        c = canvas.newObject(10, 100, 40, 30, ShapeRectangle);
        pinA = canvas.newObject(50, 25, 0, 0, ShapeNone);
        pinB = canvas.newObject(100, 25, 0, 0, ShapeNone);
        pinC = canvas.newObject(30, 140, 0, 0, ShapeNone);
        a->addChild(pinA);
        b->addChild(pinB);
        c->addChild(pinC);
        w = canvas.newConnection(pinA, pinB, 0, 0);
        in.pinAt = [this](Point client) -> CanvasObject * {
            const Point p = canvas.clientToCanvas(client);
            for (CanvasObject *pin : {pinA, pinB, pinC})
                if (qAbs(pin->left() - p.x()) <= 3 && qAbs(pin->top() - p.y()) <= 3) return pin;
            return nullptr;
        };
    }
    void click(Point p, KeyModifiers mods = {}) {
        in.press(mouse(p, Button::Left, mods));
        in.release(mouse(p, Button::None, mods));
    }
    void drag(Point from, Point to, KeyModifiers mods = {}) {
        in.press(mouse(from, Button::Left, mods));
        in.move(mouse(from + Point(6, 6), Button::Left, mods));
        in.move(mouse(to, Button::Left, mods));
        in.release(mouse(to, Button::None, mods));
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
        QCOMPARE(t.canvas.selectedObjectCount(), 3);
        t.click(Point(120, 20), Modifier::Control);
        QCOMPARE(t.canvas.selectedObjectCount(), 2);
        // A click on one of several keeps it alone; a click on nothing clears.
        t.click(Point(30, 20));
        QCOMPARE(t.canvas.selectedObjectCount(), 1);
        QVERIFY(t.a->selected());
        t.click(Point(300, 300));
        QCOMPARE(t.canvas.selectedObjectCount(), 0);
        // The band takes what it encloses whole: A and the wire's A end are not.
        t.drag(Point(300, 200), Point(5, 60));
        QCOMPARE(t.canvas.selectedObjectCount(), 1);
        QVERIFY(t.c->selected());
        t.drag(Point(5, 5), Point(150, 50), Modifier::Shift);
        QCOMPARE(t.canvas.selectedObjectCount(), 3);
        QCOMPARE(t.canvas.selectedConnectionCount(), 1);
        QVERIFY(t.in.feedback().isEmpty());
        // Select all: bodies and wires, never the pins.
        t.canvas.clearSelection();
        QVERIFY(t.in.keyDown(Key::A, Modifier::Control));
        QCOMPARE(t.canvas.selectedObjectCount(), 3);
        QCOMPARE(t.canvas.selectedConnectionCount(), 1);
        QVERIFY(!t.pinA->selected());
    }

    void arrowsAndDragsMoveTheWholeSelection() {
        Board t;
        t.click(Point(30, 20));
        t.click(Point(120, 20), Modifier::Shift);
        t.w->appendBendPoint(Point(75, 60));
        QVERIFY(t.in.keyDown(Key::Left, {}));
        QVERIFY(t.in.keyDown(Key::Down, {}));
        QCOMPARE(t.a->boundsRect().topLeft(), Point(9, 11));
        QCOMPARE(t.b->boundsRect().topLeft(), Point(99, 11));
        QCOMPARE(t.pinB->boundsRect().topLeft(), Point(99, 26));
        QCOMPARE(t.w->points(0), Point(74, 61)); // both ends moved, so the bend did
        t.drag(Point(30, 20), Point(60, 40));
        QCOMPARE(t.b->boundsRect().topLeft(), Point(99 + 30, 11 + 20));
        QCOMPARE(t.c->boundsRect().topLeft(), Point(10, 100));
        // Nothing selected: the arrows mean nothing to the canvas.
        t.canvas.clearSelection();
        QVERIFY(!t.in.keyDown(Key::Left, {}));
    }

    void bendsNeverLandOnAForeignPin() {
        Board t;
        t.click(Point(75, 25)); // on the wire
        QVERIFY(t.w->selected());
        t.drag(Point(75, 25), Point(30, 140)); // onto C's pin
        QCOMPARE(t.w->pointCount(), 0);
        t.drag(Point(75, 25), Point(75, 70));
        QCOMPARE(t.w->pointCount(), 1);
        t.drag(Point(75, 70), Point(30, 141)); // the existing bend stays put
        QCOMPARE(t.w->points(0), Point(75, 70));
        t.drag(Point(75, 70), Point(50, 26)); // the wire's own end is fine
        QCOMPARE(t.w->points(0), Point(50, 26));
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
