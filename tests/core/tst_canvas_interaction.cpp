// Presses, moves and releases on the canvas without a window: the click rule,
// the drag start rules, the move, point and knob drags, the events and their
// order, and the keyboard table.

#include "canvas/interaction.h"
#include "canvas/keyboard.h"
#include "canvas/knob.h"
#include "circuit_fixture.h"
#include "core_printers.h"

#include <QTest>

namespace {

// Writes the callbacks as short words into one list, so a test can compare both which events came
// and their order. It can also play the owner that holds repaints for the length of a drag.
struct Recorder : CanvasListener {
    QStringList log;
    // Null means the drag callbacks just log. When set, the hold taken in onDragStart is given
    // back in onDragEnd, so the two must arrive in pairs.
    Canvas *lockOnDrag = nullptr;
    void onDragStart() override {
        log << "on";
        if (lockOnDrag) lockOnDrag->holdRepaints();
    }
    void onDragEnd() override {
        log << "off";
        if (lockOnDrag) lockOnDrag->releaseRepaints();
    }
    void onObjectClick(CanvasObject *) override { log << "objclick"; }
    void onMouseDown(const CanvasMouse &) override { log << "down"; }
    void onMouseUp(const CanvasMouse &) override { log << "up"; }
    void onClick() override { log << "click"; }
    void onDoubleClick() override { log << "dblclick"; }
};

// The editor's canvas: drag and select only, no handle resizing.
struct Board {
    // Declared before the interaction that is built from it: members are initialised in this order
    // and destroyed in reverse, so the canvas outlives its user.
    Canvas canvas;
    CanvasInteraction in{canvas};
    Recorder rec;
    Board() {
        canvas.options = OptionCanDrag | OptionCanSelect;
        canvas.resizeHandles = false;
        in.lineTolerance = 3;
        in.setListener(&rec);
    }
    // A part: a body with one hidden pin child at its left edge's middle.
    CanvasObject *part(int x, int y, int w = 80, int h = 60, CanvasObject **pinOut = nullptr) {
        // The pin has no size, so wires attached to it end exactly at this point. For the default
        // part at (100, 100) that is (100, 130), the figure the expected wire points below start
        // from.
        CanvasObject *pin = canvas.newObject(x, y + h / 2, 0, 0, ShapeNone);
        pin->setVisible(false);
        CanvasObject *body = canvas.newObject(x, y, w, h, ShapeNone);
        // Being a child is what makes the pin, and the wire ends on it, follow the body when it
        // moves or is dragged.
        body->addChild(pin);
        if (pinOut) *pinOut = pin;
        return body;
    }
    // The two button values differ in meaning: first the button that changed, then the buttons
    // held. A press has Left in both, a move has None and Left, a release has Left and None.
    void press(Point p, KeyModifiers mods = Modifier::None, bool dbl = false) {
        CanvasMouse m{p, Button::Left, Button::Left, mods, dbl, true, true};
        in.press(m);
    }
    void move(Point p, KeyModifiers mods = Modifier::None) {
        CanvasMouse m{p, Button::None, Button::Left, mods, false, true, true};
        in.move(m);
    }
    void release(Point p) {
        CanvasMouse m{p, Button::Left, Button::None, Modifier::None, false, true, true};
        in.release(m);
    }
    // Goes by way of the midpoint, so the drag has normally started before the pointer reaches its
    // goal. From (120, 110) to (170, 90) the halfway step is (25, -10), which lands on (145, 100).
    void drag(Point from, Point to) {
        press(from);
        move(from + (PointF(to - from) / 2.0).toPoint());
        move(to);
        release(to);
    }
};

} // namespace

// Feeds synthetic mouse and key input to CanvasInteraction and checks the event log, the geometry
// and the selection it leaves. A press picks the target and may select it or start a point, resize
// or knob drag at once; a move far enough from the press starts the other drags; the release
// applies the result and reports the end. Most tests use a Board, the potentiometer ones a real
// Circuit, and the knob placement tests call the geometry functions directly.
class TestCanvasInteraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The distance is the sum of both axes: (2, 2) gives 4 and stays a click, (3, 2) gives 5 and
    // drags, though its straight length is under 4. A drag trades objclick for on and off, while
    // click and up arrive either way.
    void clickVersusDrag_data() {
        QTest::addColumn<Point>("delta");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<Point>("bodyAt");
        QTest::newRow("in place") << Point(0, 0) << QStringList{"down", "objclick", "click", "up"}
                                  << Point(100, 100);
        QTest::newRow("4 px is a click")
            << Point(2, 2) << QStringList{"down", "objclick", "click", "up"} << Point(100, 100);
        // The body moves by the full (3, 2): the distance needed to start the drag is not taken
        // off the result.
        QTest::newRow("5 px is a drag")
            << Point(3, 2) << QStringList{"down", "on", "off", "click", "up"} << Point(103, 102);
        QTest::newRow("long drag")
            << Point(-40, 25) << QStringList{"down", "on", "off", "click", "up"} << Point(60, 125);
    }
    void clickVersusDrag() {
        QFETCH(Point, delta);
        QFETCH(QStringList, events);
        QFETCH(Point, bodyAt);
        Board b;
        CanvasObject *pin;
        CanvasObject *body = b.part(100, 100, 80, 60, &pin);
        const Point at(120, 120);
        b.press(at);
        // Selection happens on the press, before it is known whether a click or a drag follows.
        QVERIFY(body->selected());
        b.move(at + delta);
        b.release(at + delta);
        QCOMPARE(b.rec.log, events);
        QCOMPARE(Point(body->left(), body->top()), bodyAt);
        // The pin moved with its body.
        QCOMPARE(Point(pin->left(), pin->top()), bodyAt + Point(0, 30));
        QVERIFY(!b.in.captured());
    }

    void clickNeedsTheSameCode() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(10, 100, 20, 60, &p1);
        CanvasObject *body = b.part(100, 100, 80, 60);
        b.part(300, 100, 20, 60, &p2);
        b.canvas.newConnection(p1, p2, 0, 0); // y = 130, across the body
        // Lower than Board's 3, at which a press 3 px from the wire would already land on it
        // instead of on the body.
        b.in.lineTolerance = 2;
        b.press(Point(120, 127)); // on the body, 3 px from the wire
        QCOMPARE(b.in.lastHit().object, body);
        b.release(Point(120, 128)); // on the wire: same object, other code
        // The release must not replace the object found by the press, even though the hit under
        // the pointer has changed.
        QCOMPARE(b.in.lastHit().object, body);
        QVERIFY(!b.rec.log.contains("objclick"));
    }

    void pressOnEmptyCanvasKeepsSelection() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        // Lies outside the body, so neither the press nor the release meets an item; the earlier
        // selection must survive both.
        b.press(Point(400, 400));
        b.release(Point(400, 400));
        QVERIFY(body->selected());
        QCOMPARE(b.canvas.selectedObjectCount(), 1);
    }

    void onlyOneItemIsSelected() {
        Board b;
        CanvasObject *p1, *p2;
        CanvasObject *a = b.part(100, 100, 80, 60, &p1);
        CanvasObject *c = b.part(300, 100, 80, 60, &p2);
        Wire *w = b.canvas.newConnection(p1, p2, 0, 0);
        w->appendBendPoint(Point(200, 250));
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        b.press(Point(320, 120));
        b.release(Point(320, 120));
        QVERIFY(!a->selected() && c->selected());
        // The first leg runs from the pin at (100, 130) to (200, 250), and this is its midpoint.
        // It lies below the body, whose bottom edge is at y = 160, so the wire is what gets hit.
        b.press(Point(150, 190)); // on the wire's first leg
        b.release(Point(150, 190));
        QCOMPARE(b.canvas.singleSelectedConnection(), w);
        // Selecting a wire also clears the object selection, so the single item rule spans both
        // kinds.
        QCOMPARE(b.canvas.selectedObjectCount(), 0);
    }

    void moveDragKeepsBendPointsUnlessBothEndsMove() {
        Board b;
        CanvasObject *pa, *pb, *pc;
        CanvasObject *a = b.part(100, 100, 80, 60, &pa);
        b.part(400, 100, 80, 60, &pb);
        // A second pin on part a, wired to its own first pin: both ends move.
        CanvasObject *pa2 = b.canvas.newObject(180, 130, 0, 0, ShapeNone);
        pa2->setVisible(false);
        // Makes the second pin travel with the body, which is what gives the loop wire two moving
        // ends.
        a->addChild(pa2);
        pc = pa2;
        Wire *across = b.canvas.newConnection(pa, pb, 0, 0);
        across->appendBendPoint(Point(250, 300));
        Wire *loop = b.canvas.newConnection(pa, pc, 0, 0);
        loop->appendBendPoint(Point(140, 250));

        b.press(Point(120, 110));
        b.release(Point(120, 110));
        // A shift of (50, -20). The wire across has one moving end, so its bend stays at (250,
        // 300). Both ends of the loop move, so its bend shifts too, from (140, 250) to (190, 230).
        b.drag(Point(120, 110), Point(170, 90));
        QCOMPARE(Point(a->left(), a->top()), Point(150, 80));
        QCOMPARE(across->drawnPoints(),
                 (std::vector<Point>{Point(150, 110), Point(250, 300), Point(400, 130)}));
        QCOMPARE(loop->drawnPoints(),
                 (std::vector<Point>{Point(150, 110), Point(190, 230), Point(230, 110)}));
        // The selection is what it was: the body alone.
        QCOMPARE(b.canvas.selectedObjectCount(), 1);
        // The pins move along as children without being added to the selection, so nothing has to
        // be undone after the drag.
        QVERIFY(!pa->selected());
    }

    void dragRepaintsOnceWhenTheOwnerLocks() {
        Board b;
        // Repaints are now held from onDragStart to onDragEnd, so requests made in between come
        // out merged at the end.
        b.rec.lockOnDrag = &b.canvas;
        b.part(100, 100);
        b.press(Point(120, 120));
        b.move(Point(130, 130));
        QCOMPARE(b.in.drag(), CanvasInteraction::DragMove);
        // The drag starts with the outline in place; the next move shifts it.
        QCOMPARE(b.in.feedback().outlines.front(), Rect(100, 100, 80, 60));
        b.move(Point(130, 130));
        QCOMPARE(b.in.feedback().outlines.front(), Rect(110, 110, 80, 60));
        // Emptied while the hold is on, so the log read after the release covers just the last
        // move and the end of the drag.
        b.canvas.takeRepaints();
        b.move(Point(160, 140));
        b.release(Point(160, 140));
        const auto log = b.canvas.takeRepaints();
        QCOMPARE(log.count, 1);
        QVERIFY(log.all);
        // The outline must go with the drag, or it would still be drawn after the body has its new
        // place.
        QVERIFY(b.in.feedback().isEmpty());
    }

    void pointDragOfABendPoint() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.canvas.newConnection(p1, p2, 0, 0);
        w->appendBendPoint(Point(150, 250));
        // Midpoint of the leg from (0, 130) to (150, 250), so this click selects the wire without
        // touching a point.
        b.press(Point(75, 190));
        b.release(Point(75, 190));
        QVERIFY(w->selected());
        // Clears the events of the selecting click; the log compared at the end then shows that
        // the point drag sends no down.
        b.rec.log.clear();
        // A press on the point of the selected wire starts the drag at once.
        b.press(Point(151, 249));
        QCOMPARE(b.in.drag(), CanvasInteraction::DragPoint);
        b.move(Point(170, 280));
        // The feedback line holds the whole wire with the dragged point replaced, while its ends
        // stay on the pins.
        QCOMPARE(b.in.feedback().line,
                 (std::vector<Point>{Point(0, 130), Point(170, 280), Point(300, 130)}));
        b.release(Point(180, 290));
        // The point goes to the release position, not to that of the last move. The grab was 1 px
        // off in x and y, and that offset is not kept.
        QCOMPARE(w->pointList(), std::vector<Point>{Point(180, 290)});
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
    }

    void endsOfAWireDoNotDrag() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.canvas.newConnection(p1, p2, 0, 0);
        w->appendBendPoint(Point(150, 250));
        // Selected directly, because the points of a selected wire are what a press can grab.
        b.canvas.setSelected(w, true);
        // Point (0,130) sits on the part's body edge; the handle lies there.
        b.press(Point(1, 131));
        b.move(Point(40, 160));
        b.release(Point(40, 160));
        // The press also lies inside the part's body, 0 to 20 by 100 to 160, yet the move starts
        // no drag of the body either.
        QVERIFY(!b.rec.log.contains("on"));
        QCOMPARE(w->drawnPoints().front(), Point(0, 130));
    }

    void pressOnSelectedLineInsertsAPoint() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.canvas.newConnection(p1, p2, 0, 0);
        w->appendBendPoint(Point(150, 250));
        b.canvas.setSelected(w, true);
        // On the second leg, (150,250) to (300,130), well away from any point.
        b.press(Point(225, 190));
        // Unlike a press on an existing point, a press on the line itself changes nothing yet, so
        // a plain click on a selected wire adds no point.
        QCOMPARE(b.in.drag(), CanvasInteraction::DragNone);
        b.move(Point(240, 220));
        QCOMPARE(b.in.drag(), CanvasInteraction::DragPoint);
        // The new point enters at the press position, after the bend that begins the leg, so the
        // points keep their order along the wire. The pointer's own position is taken over by the
        // release.
        QCOMPARE(w->pointList(), (std::vector<Point>{Point(150, 250), Point(225, 190)}));
        b.release(Point(260, 230));
        QCOMPARE(w->pointList(), (std::vector<Point>{Point(150, 250), Point(260, 230)}));
    }

    void handleResizeStartsAtThePressWithoutMouseDown() {
        Board b;
        // Board turns handles off, so this test has to turn them on before it can grab one.
        b.canvas.resizeHandles = true;
        CanvasObject *body = b.part(100, 100, 80, 60);
        b.canvas.setSelected(body, true);
        b.press(Point(180, 160)); // bottom-right handle
        QCOMPARE(b.in.drag(), CanvasInteraction::DragResize);
        b.move(Point(200, 170));
        b.release(Point(200, 170));
        // The corner moved by (20, 10), so 80 by 60 becomes 100 by 70 with the top left corner in
        // place.
        QCOMPARE(body->boundsRect(), Rect(100, 100, 100, 70));
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
        // A resize that would leave nothing is refused.
        b.press(Point(200, 170));
        // The right edge would end up at x = 50, left of the body's own left edge at 100, for a
        // width of -50; the old size has to stay.
        b.move(Point(50, 170));
        b.release(Point(50, 170));
        QCOMPARE(body->boundsRect(), Rect(100, 100, 100, 70));
    }

    void noDragUnderOtherKeysOrOnTheSecondPress() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120), Modifier::Shift);
        b.move(Point(140, 140), Modifier::Shift);
        b.release(Point(140, 140));
        // The pointer went 20 px on both axes, far over the drag distance, so it is Shift that
        // keeps the body in place.
        QCOMPARE(body->left(), 100);
        b.rec.log.clear();
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        b.press(Point(120, 120), Modifier::None, true);
        // The second press of a double click captures nothing, so the 30 px move after it can't
        // start a drag and its release sends up without click.
        QVERIFY(!b.in.captured());
        b.move(Point(150, 150));
        b.release(Point(150, 150));
        QCOMPARE(body->left(), 100);
        QCOMPARE(b.rec.log,
                 (QStringList{"down", "objclick", "click", "up", "dblclick", "down", "up"}));
    }

    // The track runs from (47, 122) at value 0 up to (47, 44) at value 1, a length of 78. A move
    // of -39 is therefore exactly half way, at y = 83. Sideways movement drops out because the
    // pointer is projected onto the track, and anything beyond an end stops there.
    void potentiometerKnob_data() {
        QTest::addColumn<Point>("pointerMove");
        QTest::addColumn<double>("value");
        QTest::addColumn<Point>("knobCentre");
        QTest::newRow("half way") << Point(0, -39) << 0.5 << Point(47, 83);
        QTest::newRow("sideways onto the track") << Point(30, -39) << 0.5 << Point(47, 83);
        QTest::newRow("past the top") << Point(0, -300) << 1.0 << Point(47, 44);
        QTest::newRow("past the bottom") << Point(5, 200) << 0.0 << Point(47, 122);
    }
    void potentiometerKnob() {
        QFETCH(Point, pointerMove);
        QFETCH(double, value);
        QFETCH(Point, knobCentre);
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        Canvas &canvas = c.canvas();
        canvas.options = OptionCanDrag | OptionCanSelect;
        canvas.resizeHandles = false;
        canvas.setScrollOffset(Point(10, 20)); // client = canvas - (10, 20)
        // Moves the part off the origin, so a mix-up of part, canvas and client coordinates would
        // show in the result.
        c.movePartTo(r->body, 110, 120);
        CanvasInteraction in(canvas);
        Recorder rec;
        in.setListener(&rec);
        // The knob starts at the bottom of its track: canvas (157, 242), which the scroll offset
        // turns into client (147, 222).
        const Point knobAt = canvas.canvasToClient(Point(110 + 47, 120 + 122));
        // Grab the knob 5 px off its centre: the offset is kept.
        const Point grab = knobAt + Point(-5, 3);
        QCOMPARE(in.hitCodeAtPoint(grab.x(), grab.y()), quint16(0x0106));
        in.press({grab, Button::Left, Button::Left, {}, false, true, true});
        // The press alone starts a knob drag, with no distance to cover first.
        QCOMPARE(in.drag(), CanvasInteraction::DragKnob);
        in.move({grab + (PointF(pointerMove) / 2.0).toPoint(),
                 Button::None,
                 Button::Left,
                 {},
                 false,
                 true,
                 true});
        in.move({grab + pointerMove, Button::None, Button::Left, {}, false, true, true});
        in.release({grab + pointerMove, Button::Left, Button::None, {}, false, true, true});
        // QCOMPARE allows doubles a small relative error, but against 0.0 that margin vanishes, so
        // the bottom row needs an exact zero.
        QCOMPARE(r->knob->knobValue, value);
        const Point centre(r->knob->left() + r->knob->width() / 2,
                           r->knob->top() + r->knob->height() / 2);
        // The table gives centres relative to the part, hence the body's position is added.
        QCOMPARE(centre, knobCentre + Point(110, 120));
        // No canvas drag events, no mouse-down; the release still arrives.
        QCOMPARE(rec.log, (QStringList{"click", "up"}));
        // Carries the knob's value over to the part's first pin, where the circuit reads it.
        c.updateWiperFromKnob(r);
        QCOMPARE(r->pin(0)->value, value);
    }

    void slideKnobRoundsHalvesToEven() {
        const std::vector<Point> diag{Point(0, 0), Point(4, 4)};
        // The foot of (3, 2) is (2.5, 2.5), which rounds to (2, 2), not (3, 3).
        KnobPlacement k = placeSlideKnob(diag, PointF(3, 2));
        QVERIFY(k.valid);
        QCOMPARE(k.point, Point(2, 2));
        // The value comes from the rounded point, 2 of 4, not from the exact foot, which would
        // give 2.5 / 4 = 0.625. Knob position and value therefore agree.
        QCOMPARE(k.value, 0.5);
        k = placeSlideKnob(diag, PointF(4, 3)); // foot (3.5, 3.5)
        // 3.5 rounds to the even 4, so the knob reaches the end of the track and the value is 1.0
        // rather than 0.875.
        QCOMPARE(k.point, Point(4, 4));
        QCOMPARE(k.value, 1.0);
        // Equally near two segments: the first one wins.
        const std::vector<Point> vee{Point(0, 0), Point(10, 10), Point(20, 0)};
        k = placeSlideKnob(vee, PointF(10, 0));
        // The feet are (5, 5) and (15, 5), equally far from (10, 0), so segment order decides.
        QCOMPARE(k.point, Point(5, 5));
        // A track of zero length has no direction to project onto and no length to divide by, so
        // no placement is valid.
        QVERIFY(!placeSlideKnob({Point(3, 3), Point(3, 3)}, PointF(0, 0)).valid);
        QVERIFY(!placeSlideKnob({Point(3, 3)}, PointF(0, 0)).valid);
    }

    void stepKnobJumpsBetweenPoints() {
        const std::vector<Point> track{Point(0, 0), Point(30, 0), Point(30, 10), Point(70, 10)};
        KnobPlacement k = placeStepKnob(track, PointF(20, 3));
        QCOMPARE(k.point, Point(30, 0));
        // The value is the length along the track up to the point, not its index: 30 of 30 + 10 +
        // 40, where the index would give 1 / 3.
        QCOMPARE(k.value, 30.0 / 80.0);
        // Equally near points 1 and 2: the lower index.
        k = placeStepKnob(track, PointF(40, 5));
        // Both points are 10 px off in x and 5 px in y, so their distances are equal.
        QCOMPARE(k.point, Point(30, 0));
        k = placeStepKnob(track, PointF(100, 10));
        QCOMPARE(k.value, 1.0);
    }

    // The four keys around the arrows act as diagonals: Home is up and left, Page Up is up and
    // right, and so on. One table serves moving and resizing.
    void keyVectors_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Point>("vector");
        QTest::newRow("left") << int(Key::Left) << Point(-1, 0);
        QTest::newRow("up") << int(Key::Up) << Point(0, -1);
        QTest::newRow("right") << int(Key::Right) << Point(1, 0);
        QTest::newRow("down") << int(Key::Down) << Point(0, 1);
        QTest::newRow("home") << int(Key::Home) << Point(-1, -1);
        QTest::newRow("page up") << int(Key::PageUp) << Point(1, -1);
        QTest::newRow("page down") << int(Key::PageDown) << Point(1, 1);
        QTest::newRow("end") << int(Key::End) << Point(-1, 1);
    }
    // Alt adds the vector to the position and Shift adds it to the size. With Home the body goes
    // from (100, 100) to (99, 99), and then from 80 by 60 to 79 by 59.
    void keyVectors() {
        QFETCH(int, key);
        QFETCH(Point, vector);
        Board b;
        CanvasObject *pin;
        CanvasObject *body = b.part(100, 100, 80, 60, &pin);
        b.canvas.setSelected(body, true);
        QVERIFY(b.in.keyDown(key, Modifier::Alt));
        QCOMPARE(Point(body->left(), body->top()), Point(100, 100) + vector);
        QCOMPARE(Point(pin->left(), pin->top()), Point(100, 130) + vector);
        QVERIFY(b.in.keyDown(key, Modifier::Shift));
        QCOMPARE(Size(body->width(), body->height()), Size(80 + vector.x(), 60 + vector.y()));
    }

    void altMovesAPartWithItsWiresAndKnob() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        Part *led = place(c, "发光二极管LED0");
        c.movePartTo(led->body, 300, 0);
        Wire *w = wire(c, r, 0, led, 0);
        w->appendBendPoint(Point(200, 300));
        Canvas &canvas = c.canvas();
        canvas.options = OptionCanDrag | OptionCanSelect;
        CanvasInteraction in(canvas);
        canvas.setSelected(r->body, true);
        // Taken before the keys are pressed, since the checks below compare the change and not
        // absolute places.
        const Point knob(r->knob->left(), r->knob->top());
        const std::vector<Point> track = r->track->drawnPoints();
        QVERIFY(in.keyDown(Key::Right, Modifier::Alt));
        QVERIFY(in.keyDown(Key::Down, Modifier::Alt));
        QCOMPARE(Point(r->knob->left(), r->knob->top()), knob + Point(1, 1));
        QCOMPARE(r->track->drawnPoints().front(), track.front() + Point(1, 1));
        QCOMPARE(w->drawnPoints().front(), Point(65 + 1, 83 + 1));
        // Just one end of this wire belongs to the moved part, so the bend stays where it was, as
        // in a mouse drag.
        QCOMPARE(w->pointList(), std::vector<Point>{Point(200, 300)});
    }

    void shiftResizeIsRefusedAtZero() {
        Board b;
        CanvasObject *body = b.part(100, 100, 1, 5);
        b.canvas.setSelected(body, true);
        b.in.keyDown(Key::Left, Modifier::Shift);
        QCOMPARE(body->width(), 1);
        b.in.keyDown(Key::Home, Modifier::Shift);
        // Home would give 0 by 4. The height alone would be allowed, but the change is refused as
        // a whole, so 5 remains.
        QCOMPARE(Size(body->width(), body->height()), Size(1, 5));
    }

    void arrowsSelectByScore_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected"); // index into the candidates
        // From (100,100): candidates (a) (150,100) d 50 s 0 -> 62.5, (b) (120,105)
        // d 20 s 5 -> 65, (c) (60,100) behind when going right, (d) (100,200)
        // straight down, (e) (100,160) also down and nearer. Going up, (e) would
        // score 45 if objects behind counted; level ones (d 0) still do.
        QTest::newRow("right") << int(Key::Right) << 0;
        QTest::newRow("left") << int(Key::Left) << 2;
        // Both (100, 200) and (100, 160) lie straight below; the nearer one, index 4, wins.
        QTest::newRow("down") << int(Key::Down) << 4;
        // Nothing lies above, so the level ones compete: (60, 100) is 40 to the side and beats
        // (150, 100) at 50. (120, 105) is 5 lower and so counts as behind.
        QTest::newRow("up: d below 0 never") << int(Key::Up) << 2;
    }
    void arrowsSelectByScore() {
        QFETCH(int, key);
        QFETCH(int, expected);
        Board b;
        CanvasObject *from = b.canvas.newObject(100, 100, 10, 10, ShapeNone);
        // The order of creation is the order the expected index refers to.
        QList<CanvasObject *> cand;
        for (Point p :
             {Point(150, 100), Point(120, 105), Point(60, 100), Point(100, 200), Point(100, 160)})
            cand << b.canvas.newObject(p.x(), p.y(), 10, 10, ShapeNone);
        b.canvas.setSelected(from, true);
        b.in.keyDown(key, Modifier::None);
        QCOMPARE(b.canvas.selectedObjects(0), cand[expected]);
        // An arrow key replaces the selection instead of adding to it.
        QCOMPARE(b.canvas.selectedObjectCount(), 1);
    }

    void arrowTieGoesToTheEarliest() {
        Board b;
        CanvasObject *from = b.canvas.newObject(100, 100, 10, 10, ShapeNone);
        // This and the next object are both 40 to the right and 10 off the axis, one below and one
        // above, so their scores are equal and the order of creation decides.
        CanvasObject *first = b.canvas.newObject(140, 110, 10, 10, ShapeNone);
        b.canvas.newObject(140, 90, 10, 10, ShapeNone);
        CanvasObject *hiddenNearer = b.canvas.newObject(110, 100, 10, 10, ShapeNone);
        // Nearer and straight ahead, it would win if hidden objects took part.
        hiddenNearer->setVisible(false);
        b.canvas.setSelected(from, true);
        b.in.keyDown(Key::Right, Modifier::None);
        QCOMPARE(b.canvas.selectedObjects(0), first);
    }

    void keysWaitForTheDragToEnd() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120));
        b.move(Point(140, 140));
        QVERIFY(b.in.canvasDragActive());
        QVERIFY(!b.in.keyDown(Key::Right, Modifier::Alt));
        // During a move drag the body keeps its place and an outline shows the target, so 100
        // proves that neither the key nor the move has touched it.
        QCOMPARE(body->left(), 100);
        b.release(Point(140, 140));
    }

    void lostReleaseStillEndsTheDrag() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120));
        b.move(Point(150, 120));
        b.move(Point(160, 120));
        // The release went elsewhere; the next press finishes the drag first.
        b.press(Point(400, 400));
        QCOMPARE(b.rec.log.count("on"), 1);
        QCOMPARE(b.rec.log.count("off"), 1);
        // The drag ends at the last move, 160 - 120 = 40 to the right. Using the new press at x =
        // 400 would have thrown the body to 380.
        QCOMPARE(body->left(), 140);
    }
};

QTEST_APPLESS_MAIN(TestCanvasInteraction)
#include "tst_canvas_interaction.moc"
