// The canvas widget under real Qt mouse events: drags, the knob, clicks, the
// events the owner sees, painting in the canvas order, small repaints, scroll
// bars and the pointer kept inside during a drag.

#include "canvas/canvas_view.h"
#include "circuit_fixture.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// The editor's canvas with parts drawn as plain rectangles and every event
// counted; drag handlers lock repaints as the main window's do.
struct Bench {
    Circuit c;
    // Declared after the circuit, whose canvas it points to. Members are destroyed in reverse
    // order, so the view goes first and never holds a dead canvas.
    CanvasView view{&c.canvas()};
    // The names of the events in the order they arrived. Tests compare the whole list, so an
    // extra, missing or misplaced event fails.
    QStringList log;
    CanvasObject *clicked = nullptr;

    Bench() {
        Canvas &canvas = c.canvas();
        canvas.options = OptionCanDrag | OptionCanSelect;
        // Selected objects still get their black corner squares with this off, as
        // paintsInCanvasOrder checks.
        canvas.resizeHandles = false;
        // Two colours tell a knob from other objects. A one pixel pen draws a pixel beyond the
        // given width and height, hence the -1: a body 62 wide at 300 ends at pixel 361.
        view.OnDrawObject = [](CanvasView *, CanvasObject *o, QPainter &p, const QRect &r) {
            p.setPen(o->knobKind ? Qt::darkRed : Qt::darkBlue);
            p.setBrush(o->knobKind ? QColor(255, 200, 200) : QColor(220, 230, 255));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        };
        // The hold taken here is given back in onDragEnd. The two must stay paired, or the canvas
        // would remain frozen after a drag; the first test checks that the count returns to zero.
        view.onDragStart = [this](CanvasView *v) {
            log << "on";
            v->holdRepaints();
        };
        view.onDragEnd = [this](CanvasView *v) {
            log << "off";
            v->releaseRepaints();
        };
        view.onObjectClick = [this](CanvasView *, CanvasObject *o) {
            log << "objclick";
            clicked = o;
        };
        view.onMouseDown = [this](CanvasView *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            log << "down";
        };
        view.onMouseUp = [this](CanvasView *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            log << "up";
        };
        view.onClick = [this](CanvasView *) { log << "click"; };
        view.onDoubleClick = [this](CanvasView *) { log << "dblclick"; };
        view.resize(640, 480);
        view.show();
        view.activateWindow();
    }
    // Kept out of the constructor so that a test can fail on it. Pictures need the window exposed,
    // and keys need it active.
    bool ready() {
        return QTest::qWaitForWindowExposed(&view) && QTest::qWaitForWindowActive(&view);
    }
    // A scroll area receives its mouse events on the viewport, so mouse input is aimed there. Key
    // presses go to the view itself.
    QWidget *vp() { return view.viewport(); }
    QPoint client(QPoint canvas) { return view.canvasToClient(canvas); }
    // Positions are in viewport coordinates. The path must hold at least one point, as the release
    // happens at its last.
    void dragThrough(QPoint from, const QList<QPoint> &path) {
        QTest::mousePress(vp(), Qt::LeftButton, {}, from);
        for (const QPoint &p : path) QTest::mouseMove(vp(), p);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, path.last());
    }
};

QPoint topLeft(const CanvasObject *o) {
    return QPoint(o->left(), o->top());
}

} // namespace

class TestCanvasWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragMovesThePartWithItsPins() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        Part *gnd = place(b.c, "电源负GND");
        b.c.movePartTo(led->body, 100, 60);
        b.c.movePartTo(gnd->body, 400, 300);
        Wire *w = wire(b.c, led, 0, gnd, 0);
        // A bend point in the middle of the wire, to show that it stays put while the wire's end
        // follows the pin.
        w->appendBendPoint(Point(300, 250));
        const QPoint pin0 = topLeft(led->pins[0]);
        const QPoint grab = b.client(topLeft(led->body) + QPoint(10, 10));

        // Only the last position counts for the result: 100 + 50 and 60 + 40 give (150, 100). The
        // moves in between must not add up.
        b.dragThrough(grab, {grab + QPoint(3, 3), grab + QPoint(30, 20), grab + QPoint(50, 40)});
        // A drag ends before the click and the release are reported, and it gives no object click.
        QCOMPARE(b.log, (QStringList{"down", "on", "off", "click", "up"}));
        QCOMPARE(topLeft(led->body), QPoint(150, 100));
        QCOMPARE(topLeft(led->pins[0]), pin0 + QPoint(50, 40));
        QCOMPARE(qtPoints(w->drawnPoints()).first(), pin0 + QPoint(50, 40));
        QCOMPARE(qtPoints(w->pointList()), QList<QPoint>{QPoint(300, 250)});
        QVERIFY(!b.view.PointerConfined());
        QCOMPARE(b.c.canvas().repaintHoldCount(), 0);
    }

    void knobDragFiresNoDragEvents() {
        Bench b;
        QVERIFY(b.ready());
        auto *r = placeAs<Potentiometer>(b.c, "可调电阻R");
        b.c.movePartTo(r->body, 200, 50);
        // The middle of the knob before the drag, 47 right of and 122 below the body's corner.
        const QPoint centre = b.client(QPoint(200 + 47, 50 + 122));
        b.dragThrough(centre, {centre + QPoint(0, -10), centre + QPoint(2, -39)});
        QCOMPARE(r->knob->knobValue, 0.5);
        QCOMPARE(b.log, (QStringList{"click", "up"}));
        // The drag ends 39 higher, and 122 - 39 = 83. At that height the value reads 0.5.
        QCOMPARE(r->knob->top() + r->knob->height() / 2, 50 + 83);
        QVERIFY(!b.view.PointerConfined());
    }

    void reshapeAWireWithTheMouse() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        Part *gnd = place(b.c, "电源负GND");
        b.c.movePartTo(led->body, 20, 20);
        b.c.movePartTo(gnd->body, 400, 20);
        Wire *w = wire(b.c, led, 0, gnd, 0);
        const QPoint a = topLeft(led->pins[0]), z = topLeft(gnd->pins[0]);
        const QPoint mid = b.client((a + z) / 2);
        // The first click only selects the wire. The same press on a wire already selected pulls a
        // new bend point out of it.
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, mid);
        QCOMPARE(b.c.canvas().singleSelectedConnection(), w);
        // Pulling the selected line inserts a point and drags it.
        b.log.clear();
        b.dragThrough(mid, {mid + QPoint(0, 10), mid + QPoint(0, 80)});
        // One point, exactly at the release: the positions on the way leave no points of their
        // own.
        QCOMPARE(qtPoints(w->pointList()),
                 QList<QPoint>{b.view.clientToCanvas(mid + QPoint(0, 80))});
        QCOMPARE(b.log, (QStringList{"down", "on", "off", "click", "up"}));
        // Pressing on that point drags it at once, without a mouse-down.
        b.log.clear();
        const QPoint bend = mid + QPoint(0, 80);
        b.dragThrough(bend, {bend + QPoint(-30, 0), bend + QPoint(-60, 20)});
        QCOMPARE(qtPoints(w->pointList()),
                 QList<QPoint>{b.view.clientToCanvas(bend + QPoint(-60, 20))});
        QCOMPARE(b.log, (QStringList{"on", "off", "click", "up"}));
        // The ends stay on their pins.
        QCOMPARE(qtPoints(w->drawnPoints()).first(), a);
        QCOMPARE(qtPoints(w->drawnPoints()).last(), z);
    }

    void keysReachTheCanvas() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        Part *other = place(b.c, "发光二极管LED1");
        b.c.movePartTo(led->body, 100, 100);
        b.c.movePartTo(other->body, 300, 100);
        // The body's corner is at (100, 100), so this lands ten units inside and selects the LED
        // that the keys then act on.
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, b.client(QPoint(110, 110)));
        const QPoint pin = topLeft(led->pins[0]);
        // With Alt an arrow moves the selected part by one unit, and its pins with it. Right and
        // then up turn (100, 100) into (101, 99).
        QTest::keyClick(&b.view, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(&b.view, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(topLeft(led->body), QPoint(101, 99));
        QCOMPARE(topLeft(led->pins[0]), pin + QPoint(1, -1));
        // Without Alt the arrow moves the selection instead, here to the LED on the right, and
        // leaves the parts where they are.
        QTest::keyClick(&b.view, Qt::Key_Right);
        QVERIFY(other->body->selected());
        QVERIFY(!led->body->selected());
    }

    void clickFiresObjectClickOnce() {
        Bench b;
        QVERIFY(b.ready());
        Part *sw = place(b.c, "开关K0");
        b.c.movePartTo(sw->body, 50, 50);
        const QPoint at = b.client(QPoint(60, 60));
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, at);
        // Unlike a drag, a plain click reports the object, between the press and the click, and
        // logs no drag start or end.
        QCOMPARE(b.log, (QStringList{"down", "objclick", "click", "up"}));
        QCOMPARE(b.clicked, sw->body);
        QVERIFY(sw->body->selected());
        // A double-click: the second press is its own event, and its release
        // still reaches the owner.
        b.log.clear();
        QTest::mouseDClick(b.vp(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(b.vp(), Qt::LeftButton, {}, at);
        QCOMPARE(b.log.count("dblclick"), 1);
        QCOMPARE(b.log.last(), QString("up"));
        // Two quick presses on a part must not be taken for a drag.
        QCOMPARE(b.log.count("on"), 0);
    }

    void pressOnEmptyCanvasKeepsTheSelection() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, b.client(QPoint(10, 10)));
        QVERIFY(led->body->selected());
        // Far from the LED, so nothing is hit; the selection made by the first click has to
        // survive.
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, QPoint(600, 400));
        QVERIFY(led->body->selected());
    }

    void pointerStaysInsideDuringADrag() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        b.c.movePartTo(led->body, 100, 100);
        const QPoint grab = b.client(QPoint(110, 110));
        QTest::mousePress(b.vp(), Qt::LeftButton, {}, grab);
        // The pointer is confined from the moment the drag begins, so a first move is needed
        // before checking.
        QTest::mouseMove(b.vp(), grab + QPoint(10, 0));
        QVERIFY(b.view.PointerConfined());
        QTest::mouseMove(b.vp(), QPoint(-200, -300));
        QTest::mouseRelease(b.vp(), Qt::LeftButton, {}, QPoint(-200, -300));
        // The release counted at the view's corner, so the part moved by
        // (0,0) - grab.
        QCOMPARE(topLeft(led->body), QPoint(100, 100) - grab + b.view.clientToCanvas(QPoint(0, 0)));
        QVERIFY(!b.view.PointerConfined());
    }

    void dragFeedbackIsAnInvertedOutline() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        b.c.movePartTo(led->body, 100, 100);
        const QPoint grab = b.client(QPoint(110, 110));
        QTest::mousePress(b.vp(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(b.vp(), grab + QPoint(3, 3));
        // Empties the list of waiting repaints, including what the start of the drag added, so the
        // count below covers the next two moves only.
        b.c.canvas().takeRepaints();
        QTest::mouseMove(b.vp(), grab + QPoint(100, 0));
        QTest::mouseMove(b.vp(), grab + QPoint(200, 0));
        // The outline moves over the picture; the model repaints nothing.
        QCOMPARE(b.c.canvas().pendingRepaints().count, 0);
        // Taken with the button still down: the outline is at the new place while the part is
        // still drawn at the old one.
        const QImage img = b.vp()->grab().toImage();
        if (qEnvironmentVariableIsSet("VEVUZA_DRAG_PNG"))
            img.save(qEnvironmentVariable("VEVUZA_DRAG_PNG"));
        auto px = [&](int x, int y) { return img.pixelColor(b.client(QPoint(x, y))); };
        // The pull of 200 puts the outline's corner at (300, 100), so this point is on its top
        // edge.
        QCOMPARE(px(330, 100), QColor(Qt::black));     // white inverted
        QCOMPARE(px(361, 170), QColor(Qt::black));     // right edge, x 300 + 62 - 1
        QCOMPARE(px(330, 150), QColor(Qt::white));     // inside stays as it was
        QCOMPARE(px(120, 150), QColor(220, 230, 255)); // the part itself stays put
        QTest::mouseRelease(b.vp(), Qt::LeftButton, {}, grab + QPoint(200, 0));
        QCOMPARE(topLeft(led->body), QPoint(300, 100));
        // After the release the old place must be wiped and the part drawn at the new one.
        const QImage after = b.vp()->grab().toImage();
        QCOMPARE(after.pixelColor(b.client(QPoint(120, 150))), QColor(Qt::white));
        QCOMPARE(after.pixelColor(b.client(QPoint(330, 150))), QColor(220, 230, 255));
    }

    void smallRepaintDrawsOnlyWhatWasAsked() {
        Bench b;
        QVERIFY(b.ready());
        Part *a = place(b.c, "发光二极管LED0");
        Part *d = place(b.c, "发光二极管LED1");
        // Moved apart, because repainting one of two overlapping bodies would draw the other as
        // well and spoil the counts.
        b.c.movePartTo(d->body, 300, 0);
        // Paints whatever setting up has left waiting, so that the counter starts from a clean
        // view.
        b.view.viewport()->repaint();
        b.view.ResetDrawnObjectCount();
        d->body->repaintObject();
        b.view.viewport()->repaint();
        // The body and its own visible children only; the other part is untouched.
        QCOMPARE(b.view.DrawnObjectCount(), 1);
        b.view.ResetDrawnObjectCount();
        b.view.holdRepaints();
        a->body->repaintObject();
        d->body->repaintObject();
        // During a hold the requests are kept and not drawn, even when the viewport is repainted.
        // Releasing lets both through, giving 2.
        b.view.viewport()->repaint();
        QCOMPARE(b.view.DrawnObjectCount(), 0);
        b.view.releaseRepaints();
        b.view.viewport()->repaint();
        QCOMPARE(b.view.DrawnObjectCount(), 2);
    }

    void scrollBarsFollowTheDiagram() {
        Bench b;
        QVERIFY(b.ready());
        Part *led = place(b.c, "发光二极管LED0");
        // A diagram that fits in the view leaves nothing to scroll.
        QCOMPARE(b.view.horizontalScrollBar()->maximum(), 0);
        b.c.movePartTo(led->body, 1500, 900);
        // Waits, because the bars may take their new range only after the event loop has run.
        QTRY_VERIFY(b.view.horizontalScrollBar()->maximum() > 0);
        QVERIFY(b.view.verticalScrollBar()->maximum() > 0);
        b.view.horizontalScrollBar()->setValue(900);
        b.view.verticalScrollBar()->setValue(500);
        // Canvas position is client position plus scroll offset: 5 + 900 and 7 + 500. The next
        // line goes the other way, 1510 - 900 and 910 - 500.
        QCOMPARE(b.view.clientToCanvas(QPoint(5, 7)), QPoint(905, 507));
        QCOMPARE(b.view.canvasToClient(QPoint(1510, 910)), QPoint(610, 410));
        // The whole diagram can be brought into view, and no further.
        QCOMPARE(b.view.horizontalScrollBar()->maximum() + b.vp()->width(),
                 qtRect(b.c.canvas().diagramExtent()).width());
        // Hits and clicks follow the scroll offset.
        QCOMPARE(b.view.objectAtPoint(610, 410), led->body);
        QTest::mouseClick(b.vp(), Qt::LeftButton, {}, QPoint(610, 410));
        QCOMPARE(b.clicked, led->body);
    }

    void paintsInCanvasOrder() {
        Bench b;
        QVERIFY(b.ready());
        Canvas &canvas = b.c.canvas();
        CanvasObject *a = canvas.newObject(40, 40, 100, 60, ShapeNone);
        CanvasObject *z = canvas.newObject(300, 200, 100, 60, ShapeRectangle);
        z->backgroundColor = 0xFFFFEBAA;
        z->hasBackground = true;
        z->text = "banner";
        z->horizontalAlign = z->verticalAlign = 1;
        // Objects without size at the centres of the two shapes, (40 + 50, 40 + 30) and (300 + 50,
        // 200 + 30), give the wires exact ends. They are hidden so that they don't show in the
        // picture.
        CanvasObject *pa = canvas.newObject(90, 70, 0, 0, ShapeNone);
        CanvasObject *pz = canvas.newObject(350, 230, 0, 0, ShapeNone);
        pa->setVisible(false);
        pz->setVisible(false);
        canvas.newConnection(pa, pz, 0, 0); // straight
        Wire *below = canvas.newConnection(pa, pz, 0, 0);
        below->setStyle(WireElbowHorizontal); // corner at (350, 70)
        below->setBelowObjects(true);
        Wire *vert = canvas.newConnection(pa, pz, 0, 0);
        vert->setStyle(WireElbowVertical); // corner at (90, 230)
        Wire *curved = canvas.newConnection(pa, pz, 0, 0);
        curved->setStyle(WireCurved);
        curved->appendBendPoint(Point(250, 380));
        canvas.setSelected(a, true);
        // Replaces the bench's drawing: objects with a shape go to the view's default painter,
        // those without get a flat fill, whose colour is easy to test for.
        b.view.OnDrawObject = [](CanvasView *v, CanvasObject *o, QPainter &p, const QRect &r) {
            if (o->shape() != ShapeNone) {
                v->DefaultDrawObject(p, o, r);
                return;
            }
            p.fillRect(r, QColor(200, 220, 255));
        };
        const QImage img = b.vp()->grab().toImage();
        // Set VEVUZA_CANVAS_PNG to a file name to look at the picture.
        if (qEnvironmentVariableIsSet("VEVUZA_CANVAS_PNG"))
            img.save(qEnvironmentVariable("VEVUZA_CANVAS_PNG"));
        auto px = [&](int x, int y) { return img.pixelColor(b.client(QPoint(x, y))); };
        QCOMPARE(px(10, 10), QColor(Qt::white));
        // The wire drawn after the objects lies over the body; the elbow drawn
        // below them is hidden by it.
        QCOMPARE(px(129, 94), QColor(Qt::black));         // straight line through the body
        QCOMPARE(px(200, 70), QColor(Qt::black));         // horizontal elbow leg outside
        // The first body spans x 40 to 139 and y 40 to 99, so here the leg is covered, while at x
        // 200 it is in the open.
        QCOMPARE(px(130, 70), QColor(200, 220, 255));     // same leg under the body
        QCOMPARE(px(90, 150), QColor(Qt::black));         // vertical elbow leg
        QCOMPARE(px(320, 230), QColor(Qt::black));        // vertical elbow over the shape
        // The lower leg runs down x = 350 and enters the shape at y = 200. At 215 the shape's fill
        // has to cover it.
        QCOMPARE(px(350, 215), QColor(0xFF, 0xEB, 0xAA)); // horizontal elbow under it
        QCOMPARE(px(320, 250), QColor(0xFF, 0xEB, 0xAA)); // shape's fill
        QCOMPARE(px(300, 250), QColor(Qt::black));        // shape's outline
        // Selection handles: 5 by 5 black squares on the selected body's corners.
        QCOMPARE(px(38, 38), QColor(Qt::black));
        QCOMPARE(px(142, 102), QColor(Qt::black));
        QCOMPARE(px(37, 37), QColor(Qt::white));
        // The curve passes through its bend point.
        QCOMPARE(px(250, 380).lightness() < 160, true);
    }
};

QTEST_MAIN(TestCanvasWidget)
#include "tst_canvas_widget.moc"
