// Presses, moves and releases on the canvas without a window: the click rule,
// the drag start rules, the move, point and knob drags, the events and their
// order, and the keyboard table.

#include "canvas/interaction.h"
#include "canvas/keyboard.h"
#include "canvas/knob.h"
#include "circuit_fixture.h"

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
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, bool dbl = false) {
        CanvasMouse m{p, Qt::LeftButton, Qt::LeftButton, mods, dbl, true, true};
        in.Press(m);
    }
    void move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        CanvasMouse m{p, Qt::NoButton, Qt::LeftButton, mods, false, true, true};
        in.Move(m);
    }
    void release(QPoint p) {
        CanvasMouse m{p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, false, true, true};
        in.Release(m);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(from + (to - from) / 2);
        move(to);
        release(to);
    }
};

} // namespace

class TestCanvasInteraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickVersusDrag_data() {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QPoint>("bodyAt");
        QTest::newRow("in place") << QPoint(0, 0) << QStringList{"down", "objclick", "click", "up"}
                                  << QPoint(100, 100);
        QTest::newRow("4 px is a click")
            << QPoint(2, 2) << QStringList{"down", "objclick", "click", "up"} << QPoint(100, 100);
        QTest::newRow("5 px is a drag")
            << QPoint(3, 2) << QStringList{"down", "on", "off", "click", "up"} << QPoint(103, 102);
        QTest::newRow("long drag")
            << QPoint(-40, 25) << QStringList{"down", "on", "off", "click", "up"}
            << QPoint(60, 125);
    }
    void clickVersusDrag() {
        QFETCH(QPoint, delta);
        QFETCH(QStringList, events);
        QFETCH(QPoint, bodyAt);
        Board b;
        CanvasObject *pin;
        CanvasObject *body = b.part(100, 100, 80, 60, &pin);
        const QPoint at(120, 120);
        b.press(at);
        QVERIFY(body->Selected());
        b.move(at + delta);
        b.release(at + delta);
        QCOMPARE(b.rec.log, events);
        QCOMPARE(QPoint(body->Left(), body->Top()), bodyAt);
        // The pin moved with its body.
        QCOMPARE(QPoint(pin->Left(), pin->Top()), bodyAt + QPoint(0, 30));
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
        b.press(QPoint(120, 127)); // on the body, 3 px from the wire
        QCOMPARE(b.in.LastHit().object, body);
        b.release(QPoint(120, 128)); // on the wire: same object, other code
        QCOMPARE(b.in.LastHit().object, body);
        QVERIFY(!b.rec.log.contains("objclick"));
    }

    void pressOnEmptyCanvasKeepsSelection() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(QPoint(120, 120));
        b.release(QPoint(120, 120));
        b.press(QPoint(400, 400));
        b.release(QPoint(400, 400));
        QVERIFY(body->Selected());
        QCOMPARE(b.fc.SelectedObjectCount(), 1);
    }

    void onlyOneItemIsSelected() {
        Board b;
        CanvasObject *p1, *p2;
        CanvasObject *a = b.part(100, 100, 80, 60, &p1);
        CanvasObject *c = b.part(300, 100, 80, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(QPoint(200, 250));
        b.press(QPoint(120, 120));
        b.release(QPoint(120, 120));
        b.press(QPoint(320, 120));
        b.release(QPoint(320, 120));
        QVERIFY(!a->Selected() && c->Selected());
        b.press(QPoint(150, 190)); // on the wire's first leg
        b.release(QPoint(150, 190));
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
        across->AppendBendPoint(QPoint(250, 300));
        Wire *loop = b.fc.NewConnection(pa, pc, 0, 0);
        loop->AppendBendPoint(QPoint(140, 250));

        b.press(QPoint(120, 110));
        b.release(QPoint(120, 110));
        b.drag(QPoint(120, 110), QPoint(170, 90));
        QCOMPARE(QPoint(a->Left(), a->Top()), QPoint(150, 80));
        QCOMPARE(across->DrawnPoints(),
                 (QList<QPoint>{QPoint(150, 110), QPoint(250, 300), QPoint(400, 130)}));
        QCOMPARE(loop->DrawnPoints(),
                 (QList<QPoint>{QPoint(150, 110), QPoint(190, 230), QPoint(230, 110)}));
        // The selection is what it was: the body alone.
        QCOMPARE(b.fc.SelectedObjectCount(), 1);
        QVERIFY(!pa->Selected());
    }

    void dragRepaintsOnceWhenTheOwnerLocks() {
        Board b;
        b.rec.lockOnDrag = &b.fc;
        b.part(100, 100);
        b.press(QPoint(120, 120));
        b.move(QPoint(130, 130));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragMove);
        // The drag starts with the outline in place; the next move shifts it.
        QCOMPARE(b.in.Feedback().outlines.first(), QRect(100, 100, 80, 60));
        b.move(QPoint(130, 130));
        QCOMPARE(b.in.Feedback().outlines.first(), QRect(110, 110, 80, 60));
        b.fc.TakeRepaints();
        b.move(QPoint(160, 140));
        b.release(QPoint(160, 140));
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
        w->AppendBendPoint(QPoint(150, 250));
        b.press(QPoint(75, 190));
        b.release(QPoint(75, 190));
        QVERIFY(w->Selected());
        b.rec.log.clear();
        // A press on the point of the selected wire starts the drag at once.
        b.press(QPoint(151, 249));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragPoint);
        b.move(QPoint(170, 280));
        QCOMPARE(b.in.Feedback().line,
                 (QList<QPoint>{QPoint(0, 130), QPoint(170, 280), QPoint(300, 130)}));
        b.release(QPoint(180, 290));
        QCOMPARE(w->PointList(), QList<QPoint>{QPoint(180, 290)});
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
    }

    void endsOfAWireDoNotDrag() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(QPoint(150, 250));
        b.fc.SetSelected(w, true);
        // Point (0,130) sits on the part's body edge; the handle lies there.
        b.press(QPoint(1, 131));
        b.move(QPoint(40, 160));
        b.release(QPoint(40, 160));
        QVERIFY(!b.rec.log.contains("on"));
        QCOMPARE(w->DrawnPoints().first(), QPoint(0, 130));
    }

    void pressOnSelectedLineInsertsAPoint() {
        Board b;
        CanvasObject *p1, *p2;
        b.part(0, 100, 20, 60, &p1);
        b.part(300, 100, 20, 60, &p2);
        Wire *w = b.fc.NewConnection(p1, p2, 0, 0);
        w->AppendBendPoint(QPoint(150, 250));
        b.fc.SetSelected(w, true);
        // On the second leg, (150,250) to (300,130), well away from any point.
        b.press(QPoint(225, 190));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragNone);
        b.move(QPoint(240, 220));
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragPoint);
        QCOMPARE(w->PointList(), (QList<QPoint>{QPoint(150, 250), QPoint(225, 190)}));
        b.release(QPoint(260, 230));
        QCOMPARE(w->PointList(), (QList<QPoint>{QPoint(150, 250), QPoint(260, 230)}));
    }

    void handleResizeStartsAtThePressWithoutMouseDown() {
        Board b;
        b.fc.HandleResize = true;
        CanvasObject *body = b.part(100, 100, 80, 60);
        b.fc.SetSelected(body, true);
        b.press(QPoint(180, 160)); // bottom-right handle
        QCOMPARE(b.in.Drag(), CanvasInteraction::DragResize);
        b.move(QPoint(200, 170));
        b.release(QPoint(200, 170));
        QCOMPARE(body->BoundsRect(), QRect(100, 100, 100, 70));
        QCOMPARE(b.rec.log, (QStringList{"on", "off", "click", "up"}));
        // A resize that would leave nothing is refused.
        b.press(QPoint(200, 170));
        b.move(QPoint(50, 170));
        b.release(QPoint(50, 170));
        QCOMPARE(body->BoundsRect(), QRect(100, 100, 100, 70));
    }

    void noDragUnderOtherKeysOrOnTheSecondPress() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(QPoint(120, 120), Qt::ShiftModifier);
        b.move(QPoint(140, 140), Qt::ShiftModifier);
        b.release(QPoint(140, 140));
        QCOMPARE(body->Left(), 100);
        b.rec.log.clear();
        b.press(QPoint(120, 120));
        b.release(QPoint(120, 120));
        b.press(QPoint(120, 120), Qt::NoModifier, true);
        QVERIFY(!b.in.Captured());
        b.move(QPoint(150, 150));
        b.release(QPoint(150, 150));
        QCOMPARE(body->Left(), 100);
        QCOMPARE(b.rec.log,
                 (QStringList{"down", "objclick", "click", "up", "dblclick", "down", "up"}));
    }

    void potentiometerKnob_data() {
        QTest::addColumn<QPoint>("pointerMove");
        QTest::addColumn<double>("value");
        QTest::addColumn<QPoint>("knobCentre");
        QTest::newRow("half way") << QPoint(0, -39) << 0.5 << QPoint(47, 83);
        QTest::newRow("sideways onto the track") << QPoint(30, -39) << 0.5 << QPoint(47, 83);
        QTest::newRow("past the top") << QPoint(0, -300) << 1.0 << QPoint(47, 44);
        QTest::newRow("past the bottom") << QPoint(5, 200) << 0.0 << QPoint(47, 122);
    }
    void potentiometerKnob() {
        QFETCH(QPoint, pointerMove);
        QFETCH(double, value);
        QFETCH(QPoint, knobCentre);
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        Canvas &fc = c.canvas();
        fc.Options = OptionCanDrag | OptionCanSelect;
        fc.HandleResize = false;
        fc.SetScrollOffset(QPoint(10, 20)); // client = canvas - (10, 20)
        c.movePartTo(r->Body, 110, 120);
        CanvasInteraction in(fc);
        Recorder rec;
        in.SetListener(&rec);
        const QPoint knobAt = fc.CanvasToClient(QPoint(110 + 47, 120 + 122));
        // Grab the knob 5 px off its centre: the offset is kept.
        const QPoint grab = knobAt + QPoint(-5, 3);
        QCOMPARE(in.HitCodeAtPoint(grab.x(), grab.y()), quint16(0x0106));
        in.Press({grab, Qt::LeftButton, Qt::LeftButton, {}, false, true, true});
        QCOMPARE(in.Drag(), CanvasInteraction::DragKnob);
        in.Move({grab + pointerMove / 2, Qt::NoButton, Qt::LeftButton, {}, false, true, true});
        in.Move({grab + pointerMove, Qt::NoButton, Qt::LeftButton, {}, false, true, true});
        in.Release({grab + pointerMove, Qt::LeftButton, Qt::NoButton, {}, false, true, true});
        QCOMPARE(r->Knob->KnobValue, value);
        const QPoint centre(r->Knob->Left() + r->Knob->Width() / 2,
                            r->Knob->Top() + r->Knob->Height() / 2);
        QCOMPARE(centre, knobCentre + QPoint(110, 120));
        // No canvas drag events, no mouse-down; the release still arrives.
        QCOMPARE(rec.log, (QStringList{"click", "up"}));
        c.updateWiperFromKnob(r);
        QCOMPARE(r->pin(0)->Value, value);
    }

    void slideKnobRoundsHalvesToEven() {
        const QList<QPoint> diag{QPoint(0, 0), QPoint(4, 4)};
        // The foot of (3, 2) is (2.5, 2.5), which rounds to (2, 2), not (3, 3).
        KnobPlacement k = PlaceSlideKnob(diag, QPointF(3, 2));
        QVERIFY(k.valid);
        QCOMPARE(k.point, QPoint(2, 2));
        QCOMPARE(k.value, 0.5);
        k = PlaceSlideKnob(diag, QPointF(4, 3)); // foot (3.5, 3.5)
        QCOMPARE(k.point, QPoint(4, 4));
        QCOMPARE(k.value, 1.0);
        // Equally near two segments: the first one wins.
        const QList<QPoint> vee{QPoint(0, 0), QPoint(10, 10), QPoint(20, 0)};
        k = PlaceSlideKnob(vee, QPointF(10, 0));
        QCOMPARE(k.point, QPoint(5, 5));
        QVERIFY(!PlaceSlideKnob({QPoint(3, 3), QPoint(3, 3)}, QPointF(0, 0)).valid);
        QVERIFY(!PlaceSlideKnob({QPoint(3, 3)}, QPointF(0, 0)).valid);
    }

    void stepKnobJumpsBetweenPoints() {
        const QList<QPoint> track{QPoint(0, 0), QPoint(30, 0), QPoint(30, 10), QPoint(70, 10)};
        KnobPlacement k = PlaceStepKnob(track, QPointF(20, 3));
        QCOMPARE(k.point, QPoint(30, 0));
        QCOMPARE(k.value, 30.0 / 80.0);
        // Equally near points 1 and 2: the lower index.
        k = PlaceStepKnob(track, QPointF(40, 5));
        QCOMPARE(k.point, QPoint(30, 0));
        k = PlaceStepKnob(track, QPointF(100, 10));
        QCOMPARE(k.value, 1.0);
    }

    void keyVectors_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("vector");
        QTest::newRow("left") << int(Qt::Key_Left) << QPoint(-1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << QPoint(0, -1);
        QTest::newRow("right") << int(Qt::Key_Right) << QPoint(1, 0);
        QTest::newRow("down") << int(Qt::Key_Down) << QPoint(0, 1);
        QTest::newRow("home") << int(Qt::Key_Home) << QPoint(-1, -1);
        QTest::newRow("page up") << int(Qt::Key_PageUp) << QPoint(1, -1);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << QPoint(1, 1);
        QTest::newRow("end") << int(Qt::Key_End) << QPoint(-1, 1);
    }
    void keyVectors() {
        QFETCH(int, key);
        QFETCH(QPoint, vector);
        Board b;
        CanvasObject *pin;
        CanvasObject *body = b.part(100, 100, 80, 60, &pin);
        b.fc.SetSelected(body, true);
        QVERIFY(b.in.KeyDown(key, Qt::AltModifier));
        QCOMPARE(QPoint(body->Left(), body->Top()), QPoint(100, 100) + vector);
        QCOMPARE(QPoint(pin->Left(), pin->Top()), QPoint(100, 130) + vector);
        QVERIFY(b.in.KeyDown(key, Qt::ShiftModifier));
        QCOMPARE(QSize(body->Width(), body->Height()), QSize(80 + vector.x(), 60 + vector.y()));
    }

    void altMovesAPartWithItsWiresAndKnob() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        Part *led = place(c, "发光二极管LED0");
        c.movePartTo(led->Body, 300, 0);
        Wire *w = wire(c, r, 0, led, 0);
        w->AppendBendPoint(QPoint(200, 300));
        Canvas &fc = c.canvas();
        fc.Options = OptionCanDrag | OptionCanSelect;
        CanvasInteraction in(fc);
        fc.SetSelected(r->Body, true);
        const QPoint knob(r->Knob->Left(), r->Knob->Top());
        const QList<QPoint> track = r->Track->DrawnPoints();
        QVERIFY(in.KeyDown(Qt::Key_Right, Qt::AltModifier));
        QVERIFY(in.KeyDown(Qt::Key_Down, Qt::AltModifier));
        QCOMPARE(QPoint(r->Knob->Left(), r->Knob->Top()), knob + QPoint(1, 1));
        QCOMPARE(r->Track->DrawnPoints().first(), track.first() + QPoint(1, 1));
        QCOMPARE(w->DrawnPoints().first(), QPoint(65 + 1, 83 + 1));
        QCOMPARE(w->PointList(), QList<QPoint>{QPoint(200, 300)});
    }

    void shiftResizeIsRefusedAtZero() {
        Board b;
        CanvasObject *body = b.part(100, 100, 1, 5);
        b.fc.SetSelected(body, true);
        b.in.KeyDown(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(body->Width(), 1);
        b.in.KeyDown(Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(QSize(body->Width(), body->Height()), QSize(1, 5));
    }

    void arrowsSelectByScore_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected"); // index into the candidates
        // From (100,100): candidates (a) (150,100) d 50 s 0 -> 62.5, (b) (120,105)
        // d 20 s 5 -> 65, (c) (60,100) behind when going right, (d) (100,200)
        // straight down, (e) (100,160) also down and nearer. Going up, (e) would
        // score 45 if objects behind counted; level ones (d 0) still do.
        QTest::newRow("right") << int(Qt::Key_Right) << 0;
        QTest::newRow("left") << int(Qt::Key_Left) << 2;
        QTest::newRow("down") << int(Qt::Key_Down) << 4;
        QTest::newRow("up: d below 0 never") << int(Qt::Key_Up) << 2;
    }
    void arrowsSelectByScore() {
        QFETCH(int, key);
        QFETCH(int, expected);
        Board b;
        CanvasObject *from = b.fc.NewObject(100, 100, 10, 10, ShapeNone);
        QList<CanvasObject *> cand;
        for (QPoint p : {QPoint(150, 100), QPoint(120, 105), QPoint(60, 100), QPoint(100, 200),
                         QPoint(100, 160)})
            cand << b.fc.NewObject(p.x(), p.y(), 10, 10, ShapeNone);
        b.fc.SetSelected(from, true);
        b.in.KeyDown(key, Qt::NoModifier);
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
        b.in.KeyDown(Qt::Key_Right, Qt::NoModifier);
        QCOMPARE(b.fc.SelectedObjects(0), first);
    }

    void keysWaitForTheDragToEnd() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(QPoint(120, 120));
        b.move(QPoint(140, 140));
        QVERIFY(b.in.CanvasDragActive());
        QVERIFY(!b.in.KeyDown(Qt::Key_Right, Qt::AltModifier));
        QCOMPARE(body->Left(), 100);
        b.release(QPoint(140, 140));
    }

    void lostReleaseStillEndsTheDrag() {
        Board b;
        CanvasObject *body = b.part(100, 100);
        b.press(QPoint(120, 120));
        b.move(QPoint(150, 120));
        b.move(QPoint(160, 120));
        // The release went elsewhere; the next press finishes the drag first.
        b.press(QPoint(400, 400));
        QCOMPARE(b.rec.log.count("on"), 1);
        QCOMPARE(b.rec.log.count("off"), 1);
        QCOMPARE(body->Left(), 140);
    }
};

QTEST_APPLESS_MAIN(TestCanvasInteraction)
#include "tst_canvas_interaction.moc"
