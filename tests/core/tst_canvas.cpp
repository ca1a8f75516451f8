// The canvas model: objects, connections, joined objects, children, knobs,
// selection and repaint requests.
#include "canvas/canvas.h"
#include "core_printers.h"

#include <QTest>

class TestCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionsMaintainJoinedObjectsPerConnection() {
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 0, 0, ShapeNone);
        auto *b = fc.NewObject(10, 10, 0, 0, ShapeNone);
        auto *c1 = fc.NewConnection(a, b, 0, 0);
        auto *c2 = fc.NewConnection(b, a, 0, 0);
        QCOMPARE(a->JoinedObjectCount(), 2); // once per connection
        QCOMPARE(b->JoinedObjects(0), a);
        QCOMPARE(c1->Style(), quint8(WireStraight));
        QCOMPARE(c1->PointCount(), 0);
        fc.RemoveConnection(c1);
        QCOMPARE(a->JoinedObjectCount(), 1);
        QCOMPARE(b->JoinedObjectCount(), 1);
        QCOMPARE(fc.ConnectionCount(), 1);
        QCOMPARE(fc.ConnectionAt(0), c2);
    }

    void removeObjectTakesWiresAndChildLinksButNotPinRecord() {
        Canvas fc;
        auto *body = fc.NewObject(0, 0, 50, 50, ShapeNone);
        auto *pin = fc.NewObject(5, 5, 0, 0, ShapeNone);
        auto *other = fc.NewObject(100, 100, 0, 0, ShapeNone);
        PinRecord *rec = reinterpret_cast<PinRecord *>(0x1234); // never dereferenced
        pin->Record = rec;
        QVERIFY(body->AddChild(pin));
        fc.NewConnection(pin, other, 0, 0);
        fc.NewConnection(other, pin, 0, 0);
        fc.SetSelected(pin, true);
        fc.RemoveObject(pin);
        QCOMPARE(fc.ConnectionCount(), 0);
        QCOMPARE(other->JoinedObjectCount(), 0);
        QCOMPARE(body->ChildCount(), 0);
        QCOMPARE(fc.SelectedObjectCount(), 0);
        QCOMPARE(fc.ObjectCount(), 2);
        QCOMPARE(other->Index(), 1); // indices follow the list
    }

    void addChildRefusals() {
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 10, 10, ShapeNone);
        auto *b = fc.NewObject(0, 0, 10, 10, ShapeNone);
        auto *c = fc.NewObject(0, 0, 10, 10, ShapeNone);
        QVERIFY(!a->AddChild(nullptr));
        QVERIFY(!a->AddChild(a));
        QVERIFY(a->AddChild(b));
        QVERIFY(b->AddChild(c));
        QVERIFY(!a->AddChild(c)); // already a descendant
        QVERIFY(!a->AddChild(b));
        QCOMPARE(a->ChildCount(), 1);
    }

    void linkPointsOfEmptyObjectAreItsCorner() {
        Canvas fc;
        auto *pin = fc.NewObject(17, 23, 0, 0, ShapeNone);
        for (int n = 0; n < 16; ++n) QCOMPARE(pin->LinkPoint(n), Point(17, 23));
        auto *pin2 = fc.NewObject(40, 5, 0, 0, ShapeNone);
        auto *w = fc.NewConnection(pin, pin2, 0, 0);
        w->AppendBendPoint(Point(30, 30));
        QCOMPARE(w->DrawnPoints(), (std::vector<Point>{{17, 23}, {30, 30}, {40, 5}}));
    }

    void elbowRouting_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Point>("corner");
        QTest::newRow("horizontal elbow") << int(WireElbowHorizontal) << Point(10, 0);
        QTest::newRow("vertical elbow") << int(WireElbowVertical) << Point(0, 20);
    }
    void elbowRouting() {
        QFETCH(int, style);
        QFETCH(Point, corner);
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 0, 0, ShapeNone);
        auto *b = fc.NewObject(10, 20, 0, 0, ShapeNone);
        auto *w = fc.NewConnection(a, b, 0, 0);
        w->SetStyle(quint8(style));
        QCOMPARE(w->RoutedPoints(), (std::vector<Point>{{0, 0}, corner, {10, 20}}));
    }

    void invisibleTrackKeepsGeometry() {
        Canvas fc;
        auto *lo = fc.NewObject(47, 122, 0, 0, ShapeNone);
        auto *hi = fc.NewObject(47, 44, 0, 0, ShapeNone);
        auto *track = fc.NewConnection(lo, hi, 0, 0);
        track->SetVisible(false);
        QCOMPARE(track->DrawnPoints().size(), 2);
    }

    void knobFieldsResetWhenTheirTargetsGo() {
        Canvas fc;
        auto *lo = fc.NewObject(0, 0, 0, 0, ShapeNone);
        auto *hi = fc.NewObject(0, 50, 0, 0, ShapeNone);
        auto *body = fc.NewObject(0, 0, 60, 60, ShapeNone);
        auto *knob = fc.NewObject(0, 0, 10, 10, ShapeNone);
        auto *track = fc.NewConnection(lo, hi, 0, 0);
        knob->KnobKind = KnobSlide;
        knob->KnobParent = body;
        knob->KnobTrack = track;
        QVERIFY(knob->IsActiveKnob());
        fc.RemoveConnection(track);
        QVERIFY(!knob->IsActiveKnob());
    }

    void singleSelection() {
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 10, 10, ShapeNone);
        auto *b = fc.NewObject(20, 0, 10, 10, ShapeNone);
        auto *w = fc.NewConnection(a, b, 0, 0);
        fc.SetSelected(a, true);
        QCOMPARE(fc.SingleSelectedObject(), a);
        QCOMPARE(fc.SingleSelectedConnection(), nullptr);
        fc.SetSelected(w, true);
        QCOMPARE(fc.SingleSelectedObject(), nullptr);
        fc.SetSelected(a, false);
        QCOMPARE(fc.SingleSelectedConnection(), w);
        fc.Options &= ~OptionCanSelect;
        fc.SetSelected(b, true);
        QCOMPARE(fc.SelectedObjectCount(), 0);
    }

    void repaintRequestsAreRecordedAndMergedUnderLock() {
        Canvas fc;
        auto *a = fc.NewObject(10, 10, 20, 20, ShapeNone);
        fc.TakeRepaints();
        a->RepaintObject();
        auto log = fc.TakeRepaints();
        QCOMPARE(log.rects.size(), std::size_t(1));
        QCOMPARE(log.rects[0], Rect(10, 10, 20, 20));
        fc.SetSelected(a, true);
        fc.TakeRepaints();
        a->RepaintObject();
        QCOMPARE(fc.TakeRepaints().rects[0], Rect(7, 7, 26, 26)); // grown by 3 when selected

        fc.LockRepaint();
        fc.LockRepaint();
        a->SetLeft(50);
        a->RepaintObject();
        fc.UnlockRepaint();
        QCOMPARE(fc.PendingRepaints().count, 0);
        fc.UnlockRepaint();
        log = fc.TakeRepaints();
        QVERIFY(log.all);
        QCOMPARE(log.count, 1); // one repaint of the whole control
        fc.UnlockRepaint();     // unbalanced unlock is harmless
        QCOMPARE(fc.RepaintLockCount(), 0);
    }

    void repaintLogIsBounded() {
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 5, 5, ShapeNone);
        for (int i = 0; i < 10000; ++i) a->RepaintObject();
        const auto &log = fc.PendingRepaints();
        QVERIFY(log.all);
        QVERIFY(log.rects.size() <= 256);
    }

    void sizeChangeToNothingIsIgnored() {
        Canvas fc;
        auto *a = fc.NewObject(0, 0, 30, 40, ShapeNone);
        a->SetBounds(5, 6, 0, 10);
        QCOMPARE(a->BoundsRect(), Rect(5, 6, 30, 40));
    }
};

QTEST_APPLESS_MAIN(TestCanvas)
#include "tst_canvas.moc"
