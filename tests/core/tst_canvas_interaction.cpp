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

struct Recorder : CanvasListener {
    QStringList log;
    Canvas *lockOnDrag = nullptr;
    void OnDragStart() override {
        log << "on";
        if (lockOnDrag) lockOnDrag->LockRepaint();
    }
    void OnDragEnd() override {
        log << "off";
        if (lockOnDrag) lockOnDrag->UnlockRepaint();
    }
    void OnObjectClick(CanvasObject *) override { log << "objclick"; }
    void OnMouseDown(const CanvasMouse &) override { log << "down"; }
    void OnMouseUp(const CanvasMouse &) override { log << "up"; }
    void OnClick() override { log << "click"; }
    void OnDblClick() override { log << "dblclick"; }
};

// The editor's canvas: drag and select only, no handle resizing.
struct Board {
    Canvas fc;
    CanvasInteraction in{fc};
    Recorder rec;
    Board() {
        fc.Options = OptionCanDrag | OptionCanSelect;
        fc.HandleResize = false;
        in.LineTolerance = 3;
        in.SetListener(&rec);
    }
    // A part: a body with one hidden pin child at its left edge's middle.
    CanvasObject *part(int x, int y, int w = 80, int h = 60, CanvasObject **pinOut = nullptr) {
        CanvasObject *pin = fc.NewObject(x, y + h / 2, 0, 0, ShapeNone);
        pin->SetVisible(false);
        CanvasObject *body = fc.NewObject(x, y, w, h, ShapeNone);
        body->AddChild(pin);
        if (pinOut) *pinOut = pin;
        return body;
    }
    void press(Point p, KeyModifiers mods = Modifier::None, bool dbl = false) {
        CanvasMouse m{p, Button::Left, Button::Left, mods, dbl, true, true};
        in.Press(m);
    }
    void move(Point p, KeyModifiers mods = Modifier::None) {
        CanvasMouse m{p, Button::None, Button::Left, mods, false, true, true};
        in.Move(m);
    }
    void release(Point p) {
        CanvasMouse m{p, Button::Left, Button::None, Modifier::None, false, true, true};
        in.Release(m);
    }
    void drag(Point from, Point to) {
        press(from);
        move(from + (PointF(to - from) / 2.0).toPoint());
        move(to);
        release(to);
    }
};

} // namespace

class TestCanvasInteraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickVersusDrag_data() {
        QTest::addColumn<Point>("delta");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<Point>("bodyAt");
        QTest::newRow("in place") << Point(0, 0) << QStringList{"down", "objclick", "click", "up"}
                                  << Point(100, 100);
        QTest::newRow("4 px is a click")
            << Point(2, 2) << QStringList{"down", "objclick", "click", "up"} << Point(100, 100);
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
        QVERIFY(body->Selected());
        b.move(at + delta);
        b.release(at + delta);
        QCOMPARE(b.rec.log, events);
        QCOMPARE(Point(body->Left(), body->Top()), bodyAt);
        // The pin moved with its body.
        QCOMPARE(Point(pin->Left(), pin->Top()), bodyAt + Point(0, 30));
        QVERIFY(!b.in.Captured());
    }

    void clickNeedsTheSameCode() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(10, 100, 20, 60, &p1);
        CanvasObject *body = b.part(100, 100, 80, 60);
        b.part(300, 100, 20, 60, &p2);
        b.fc.NewConnection(p1, p2, 0, 0); // y = 130, across the body
        b.in.LineTolerance = 2;
        b.press(Point(120, 127)); // on the body, 3 px from the wire
        QCOMPARE(b.in.LastHit().object, body);
        b.release(Point(120, 128)); // on the wire: same object, other code
        QCOMPARE(b.in.LastHit().object, body);
        QVERIFY(!b.rec.log.contains("objclick"));
    }

    void pressOnEmptyCanvasKeepsSelection() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        b.press(Point(400, 400));
        b.release(Point(400, 400));
        QVERIFY(body->Selected());
        QCOMPARE(b.fc.SelectedObjectCount(), 1);
    }

    void onlyOneItemIsSelected() {
        Board b;
        CanvasObject *p1, *p2;
        CanvasObject *a = b.part(100, 100, 80, 60, &p1);
        CanvasObject *c = b.part(300, 100, 80, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(Point(200, 250));
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        b.press(Point(320, 120));
        b.release(Point(320, 120));
        QVERIFY(!a->Selected() && c->Selected());
        b.press(Point(150, 190)); // on the wire's first leg
        b.release(Point(150, 190));
        QCOMPARE(b.fc.SingleSelectedConnection(), w);
        QCOMPARE(b.fc.SelectedObjectCount(), 0);
    }

    void moveDragKeepsBendPointsUnlessBothEndsMove() {
        Board b;
        CanvasObject *pa, *pb, *pc;
        CanvasObject *a = b.part(100, 100, 80, 60, &pa);
        b.part(400, 100, 80, 60, &pb);
        // A second pin on part a, wired to its own first pin: both ends move.
        CanvasObject *pa2 = b.fc.NewObject(180, 130, 0, 0, ShapeNone);
        pa2->SetVisible(false);
        a->AddChild(pa2);
        pc = pa2;
        Wire *across = b.fc.NewConnection(pa, pb, 0, 0);
        across->AppendBendPoint(Point(250, 300));
        Wire *loop = b.fc.NewConnection(pa, pc, 0, 0);
        loop->AppendBendPoint(Point(140, 250));

        b.press(Point(120, 110));
        b.release(Point(120, 110));
        b.drag(Point(120, 110), Point(170, 90));
        QCOMPARE(Point(a->Left(), a->Top()), Point(150, 80));
        QCOMPARE(across->DrawnPoints(),
                 (std::vector<Point>{Point(150, 110), Point(250, 300), Point(400, 130)}));
        QCOMPARE(loop->DrawnPoints(),
                 (std::vector<Point>{Point(150, 110), Point(190, 230), Point(230, 110)}));
        // The selection is what it was: the body alone.
        QCOMPARE(b.fc.SelectedObjectCount(), 1);
        QVERIFY(!pa->Selected());
    }

    void dragRepaintsOnceWhenTheOwnerLocks() {
        Board b;
        b.rec.lockOnDrag = &b.fc;
        b.part(100, 100);
        b.press(Point(120, 120));
        b.move(Point(130, 130));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragMove);
        // The drag starts with the outline in place; the next move shifts it.
        QCOMPARE(b.in.Feedback().outlines.front(), Rect(100, 100, 80, 60));
        b.move(Point(130, 130));
        QCOMPARE(b.in.Feedback().outlines.front(), Rect(110, 110, 80, 60));
        b.fc.TakeRepaints();
        b.move(Point(160, 140));
        b.release(Point(160, 140));
        const auto log = b.fc.TakeRepaints();
        QCOMPARE(log.count, 1);
        QVERIFY(log.all);
        QVERIFY(b.in.Feedback().isEmpty());
    }

    void pointDragOfABendPoint() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(Point(150, 250));
        b.press(Point(75, 190));
        b.release(Point(75, 190));
        QVERIFY(w->Selected());
        b.rec.log.clear();
        // A press on the point of the selected wire starts the drag at once.
        b.press(Point(151, 249));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragPoint);
        b.move(Point(170, 280));
        QCOMPARE(b.in.Feedback().line,
                 (std::vector<Point>{Point(0, 130), Point(170, 280), Point(300, 130)}));
        b.release(Point(180, 290));
        QCOMPARE(w->PointList(), std::vector<Point>{Point(180, 290)});
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
    }

    void endsOfAWireDoNotDrag() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(Point(150, 250));
        b.fc.SetSelected(w, true);
        // Point (0,130) sits on the part's body edge; the handle lies there.
        b.press(Point(1, 131));
        b.move(Point(40, 160));
        b.release(Point(40, 160));
        QVERIFY(!b.rec.log.contains("on"));
        QCOMPARE(w->DrawnPoints().front(), Point(0, 130));
    }

    void pressOnSelectedLineInsertsAPoint() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(Point(150, 250));
        b.fc.SetSelected(w, true);
        // On the second leg, (150,250) to (300,130), well away from any point.
        b.press(Point(225, 190));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragNone);
        b.move(Point(240, 220));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragPoint);
        QCOMPARE(w->PointList(), (std::vector<Point>{Point(150, 250), Point(225, 190)}));
        b.release(Point(260, 230));
        QCOMPARE(w->PointList(), (std::vector<Point>{Point(150, 250), Point(260, 230)}));
    }

    void handleResizeStartsAtThePressWithoutMouseDown() {
        Board b;
        b.fc.HandleResize = true;
        CanvasObject *body = b.part(100, 100, 80, 60);
        b.fc.SetSelected(body, true);
        b.press(Point(180, 160)); // bottom-right handle
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragResize);
        b.move(Point(200, 170));
        b.release(Point(200, 170));
        QCOMPARE(body->BoundsRect(), Rect(100, 100, 100, 70));
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
        // A resize that would leave nothing is refused.
        b.press(Point(200, 170));
        b.move(Point(50, 170));
        b.release(Point(50, 170));
        QCOMPARE(body->BoundsRect(), Rect(100, 100, 100, 70));
    }

    void noDragUnderOtherKeysOrOnTheSecondPress() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120), Modifier::Shift);
        b.move(Point(140, 140), Modifier::Shift);
        b.release(Point(140, 140));
        QCOMPARE(body->Left(), 100);
        b.rec.log.clear();
        b.press(Point(120, 120));
        b.release(Point(120, 120));
        b.press(Point(120, 120), Modifier::None, true);
        QVERIFY(!b.in.Captured());
        b.move(Point(150, 150));
        b.release(Point(150, 150));
        QCOMPARE(body->Left(), 100);
        QCOMPARE(b.rec.log,
                 (QStringList{"down", "objclick", "click", "up", "dblclick", "down", "up"}));
    }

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
        Canvas &fc = c.canvas();
        fc.Options = OptionCanDrag | OptionCanSelect;
        fc.HandleResize = false;
        fc.SetScrollOffset(Point(10, 20)); // client = canvas - (10, 20)
        c.movePartTo(r->Body, 110, 120);
        CanvasInteraction in(fc);
        Recorder rec;
        in.SetListener(&rec);
        const Point knobAt = fc.CanvasToClient(Point(110 + 47, 120 + 122));
        // Grab the knob 5 px off its centre: the offset is kept.
        const Point grab = knobAt + Point(-5, 3);
        QCOMPARE(in.HitCodeAtPoint(grab.x(), grab.y()), quint16(0x0106));
        in.Press({grab, Button::Left, Button::Left, {}, false, true, true});
        QCOMPARE(in.Drag(), CanvasInteraction::DragKnob);
        in.Move({grab + (PointF(pointerMove) / 2.0).toPoint(), Button::None, Button::Left, {}, false, true, true});
        in.Move({grab + pointerMove, Button::None, Button::Left, {}, false, true, true});
        in.Release({grab + pointerMove, Button::Left, Button::None, {}, false, true, true});
        QCOMPARE(r->Knob->KnobValue, value);
        const Point centre(r->Knob->Left() + r->Knob->Width() / 2,
                           r->Knob->Top() + r->Knob->Height() / 2);
        QCOMPARE(centre, knobCentre + Point(110, 120));
        // No canvas drag events, no mouse-down; the release still arrives.
        QCOMPARE(rec.log, (QStringList{"click", "up"}));
        c.updateWiperFromKnob(r);
        QCOMPARE(r->pin(0)->Value, value);
    }

    void slideKnobRoundsHalvesToEven() {
        const std::vector<Point> diag{Point(0, 0), Point(4, 4)};
        // The foot of (3, 2) is (2.5, 2.5), which rounds to (2, 2), not (3, 3).
        KnobPlacement k = PlaceSlideKnob(diag, PointF(3, 2));
        QVERIFY(k.valid);
        QCOMPARE(k.point, Point(2, 2));
        QCOMPARE(k.value, 0.5);
        k = PlaceSlideKnob(diag, PointF(4, 3)); // foot (3.5, 3.5)
        QCOMPARE(k.point, Point(4, 4));
        QCOMPARE(k.value, 1.0);
        // Equally near two segments: the first one wins.
        const std::vector<Point> vee{Point(0, 0), Point(10, 10), Point(20, 0)};
        k = PlaceSlideKnob(vee, PointF(10, 0));
        QCOMPARE(k.point, Point(5, 5));
        QVERIFY(!PlaceSlideKnob({Point(3, 3), Point(3, 3)}, PointF(0, 0)).valid);
        QVERIFY(!PlaceSlideKnob({Point(3, 3)}, PointF(0, 0)).valid);
    }

    void stepKnobJumpsBetweenPoints() {
        const std::vector<Point> track{Point(0, 0), Point(30, 0), Point(30, 10), Point(70, 10)};
        KnobPlacement k = PlaceStepKnob(track, PointF(20, 3));
        QCOMPARE(k.point, Point(30, 0));
        QCOMPARE(k.value, 30.0 / 80.0);
        // Equally near points 1 and 2: the lower index.
        k = PlaceStepKnob(track, PointF(40, 5));
        QCOMPARE(k.point, Point(30, 0));
        k = PlaceStepKnob(track, PointF(100, 10));
        QCOMPARE(k.value, 1.0);
    }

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
    void keyVectors() {
        QFETCH(int, key);
        QFETCH(Point, vector);
        Board b;
        CanvasObject *pin;
        CanvasObject *body = b.part(100, 100, 80, 60, &pin);
        b.fc.SetSelected(body, true);
        QVERIFY(b.in.KeyDown(key, Modifier::Alt));
        QCOMPARE(Point(body->Left(), body->Top()), Point(100, 100) + vector);
        QCOMPARE(Point(pin->Left(), pin->Top()), Point(100, 130) + vector);
        QVERIFY(b.in.KeyDown(key, Modifier::Shift));
        QCOMPARE(Size(body->Width(), body->Height()), Size(80 + vector.x(), 60 + vector.y()));
    }

    void altMovesAPartWithItsWiresAndKnob() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        Part *led = place(c, "发光二极管LED0");
        c.movePartTo(led->Body, 300, 0);
        Wire *w = wire(c, r, 0, led, 0);
        w->AppendBendPoint(Point(200, 300));
        Canvas &fc = c.canvas();
        fc.Options = OptionCanDrag | OptionCanSelect;
        CanvasInteraction in(fc);
        fc.SetSelected(r->Body, true);
        const Point knob(r->Knob->Left(), r->Knob->Top());
        const std::vector<Point> track = r->Track->DrawnPoints();
        QVERIFY(in.KeyDown(Key::Right, Modifier::Alt));
        QVERIFY(in.KeyDown(Key::Down, Modifier::Alt));
        QCOMPARE(Point(r->Knob->Left(), r->Knob->Top()), knob + Point(1, 1));
        QCOMPARE(r->Track->DrawnPoints().front(), track.front() + Point(1, 1));
        QCOMPARE(w->DrawnPoints().front(), Point(65 + 1, 83 + 1));
        QCOMPARE(w->PointList(), std::vector<Point>{Point(200, 300)});
    }

    void shiftResizeIsRefusedAtZero() {
        Board b;
        CanvasObject *body = b.part(100, 100, 1, 5);
        b.fc.SetSelected(body, true);
        b.in.KeyDown(Key::Left, Modifier::Shift);
        QCOMPARE(body->Width(), 1);
        b.in.KeyDown(Key::Home, Modifier::Shift);
        QCOMPARE(Size(body->Width(), body->Height()), Size(1, 5));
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
        QTest::newRow("down") << int(Key::Down) << 4;
        QTest::newRow("up: d below 0 never") << int(Key::Up) << 2;
    }
    void arrowsSelectByScore() {
        QFETCH(int, key);
        QFETCH(int, expected);
        Board b;
        CanvasObject *from = b.fc.NewObject(100, 100, 10, 10, ShapeNone);
        QList<CanvasObject *> cand;
        for (Point p :
             {Point(150, 100), Point(120, 105), Point(60, 100), Point(100, 200), Point(100, 160)})
            cand << b.fc.NewObject(p.x(), p.y(), 10, 10, ShapeNone);
        b.fc.SetSelected(from, true);
        b.in.KeyDown(key, Modifier::None);
        QCOMPARE(b.fc.SelectedObjects(0), cand[expected]);
        QCOMPARE(b.fc.SelectedObjectCount(), 1);
    }

    void arrowTieGoesToTheEarliest() {
        Board b;
        CanvasObject *from = b.fc.NewObject(100, 100, 10, 10, ShapeNone);
        CanvasObject *first = b.fc.NewObject(140, 110, 10, 10, ShapeNone);
        b.fc.NewObject(140, 90, 10, 10, ShapeNone);
        CanvasObject *hiddenNearer = b.fc.NewObject(110, 100, 10, 10, ShapeNone);
        hiddenNearer->SetVisible(false);
        b.fc.SetSelected(from, true);
        b.in.KeyDown(Key::Right, Modifier::None);
        QCOMPARE(b.fc.SelectedObjects(0), first);
    }

    void keysWaitForTheDragToEnd() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(Point(120, 120));
        b.move(Point(140, 140));
        QVERIFY(b.in.CanvasDragActive());
        QVERIFY(!b.in.KeyDown(Key::Right, Modifier::Alt));
        QCOMPARE(body->Left(), 100);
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
        QCOMPARE(body->Left(), 140);
    }
};

QTEST_APPLESS_MAIN(TestCanvasInteraction)
#include "tst_canvas_interaction.moc"
