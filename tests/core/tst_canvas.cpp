// The canvas model: objects, connections, joined objects, children, knobs,
// selection and repaint requests.
#include "canvas/canvas.h"
#include "core_printers.h"

#include <QTest>

// Checks the canvas model through its own calls, with no window or mouse input. A test builds a
// local Canvas, gets objects and connections from newObject and newConnection, changes them and
// compares counts, indices, points or repaint logs, so no state passes from one test to the next.
// The cases centre on bookkeeping that must stay in step: removing an item also has to update
// neighbours, parents, selection and knobs. Repaint requests pile up in the canvas until
// takeRepaints empties them, so the repaint tests drain the log before the step they measure.
class TestCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionsMaintainJoinedObjectsPerConnection() {
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 0, 0, ShapeNone);
        auto *b = canvas.newObject(10, 10, 0, 0, ShapeNone);
        auto *c1 = canvas.newConnection(a, b, 0, 0);
        // Runs the opposite way between the same two objects, so each end must list the other
        // twice. Removing c1 may then drop just one of the two entries.
        auto *c2 = canvas.newConnection(b, a, 0, 0);
        QCOMPARE(a->joinedObjectCount(), 2); // once per connection
        QCOMPARE(b->joinedObjects(0), a);
        QCOMPARE(c1->style(), quint8(WireStraight));
        QCOMPARE(c1->pointCount(), 0);
        canvas.removeConnection(c1);
        QCOMPARE(a->joinedObjectCount(), 1);
        QCOMPARE(b->joinedObjectCount(), 1);
        QCOMPARE(canvas.connectionCount(), 1);
        QCOMPARE(canvas.connectionAt(0), c2);
    }

    void removeObjectTakesWiresAndChildLinksButNotPinRecord() {
        Canvas canvas;
        auto *body = canvas.newObject(0, 0, 50, 50, ShapeNone);
        auto *pin = canvas.newObject(5, 5, 0, 0, ShapeNone);
        auto *other = canvas.newObject(100, 100, 0, 0, ShapeNone);
        PinRecord *rec = reinterpret_cast<PinRecord *>(0x1234); // never dereferenced
        pin->record = rec;
        QVERIFY(body->addChild(pin));
        canvas.newConnection(pin, other, 0, 0);
        // One wire leaves the pin and one enters it, so removal has to find the pin at either end
        // of a connection.
        canvas.newConnection(other, pin, 0, 0);
        // Selected before removal, so the selection must let go of it as well.
        canvas.setSelected(pin, true);
        canvas.removeObject(pin);
        QCOMPARE(canvas.connectionCount(), 0);
        QCOMPARE(other->joinedObjectCount(), 0);
        QCOMPARE(body->childCount(), 0);
        QCOMPARE(canvas.selectedObjectCount(), 0);
        QCOMPARE(canvas.objectCount(), 2);
        // The objects were body 0, pin 1 and other 2; with the pin gone, other moves down to 1.
        QCOMPARE(other->index(), 1); // indices follow the list
    }

    void addChildRefusals() {
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 10, 10, ShapeNone);
        auto *b = canvas.newObject(0, 0, 10, 10, ShapeNone);
        auto *c = canvas.newObject(0, 0, 10, 10, ShapeNone);
        QVERIFY(!a->addChild(nullptr));
        QVERIFY(!a->addChild(a));
        QVERIFY(a->addChild(b));
        QVERIFY(b->addChild(c));
        // c hangs below a through b, so refusing it keeps one object from being reached by two
        // paths in the tree.
        QVERIFY(!a->addChild(c)); // already a descendant
        QVERIFY(!a->addChild(b));
        // Counts direct children: b is one, c is not.
        QCOMPARE(a->childCount(), 1);
    }

    void linkPointsOfEmptyObjectAreItsCorner() {
        Canvas canvas;
        auto *pin = canvas.newObject(17, 23, 0, 0, ShapeNone);
        // With zero width and height every link point number falls on the top left corner, which
        // is why pins can be plain 0 by 0 objects.
        for (int n = 0; n < 16; ++n) QCOMPARE(pin->linkPoint(n), Point(17, 23));
        auto *pin2 = canvas.newObject(40, 5, 0, 0, ShapeNone);
        auto *w = canvas.newConnection(pin, pin2, 0, 0);
        w->appendBendPoint(Point(30, 30));
        QCOMPARE(w->drawnPoints(), (std::vector<Point>{{17, 23}, {30, 30}, {40, 5}}));
    }

    // Qt Test runs this table before elbowRouting and calls that test once per row. The horizontal
    // elbow takes x from the end and y from the start, giving (10, 0); the vertical one takes x
    // from the start and y from the end, giving (0, 20).
    void elbowRouting_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Point>("corner");
        QTest::newRow("horizontal elbow") << int(WireElbowHorizontal) << Point(10, 0);
        QTest::newRow("vertical elbow") << int(WireElbowVertical) << Point(0, 20);
    }
    void elbowRouting() {
        QFETCH(int, style);
        QFETCH(Point, corner);
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 0, 0, ShapeNone);
        auto *b = canvas.newObject(10, 20, 0, 0, ShapeNone);
        auto *w = canvas.newConnection(a, b, 0, 0);
        w->setStyle(quint8(style));
        QCOMPARE(w->routedPoints(), (std::vector<Point>{{0, 0}, corner, {10, 20}}));
    }

    void invisibleTrackKeepsGeometry() {
        Canvas canvas;
        auto *lo = canvas.newObject(47, 122, 0, 0, ShapeNone);
        auto *hi = canvas.newObject(47, 44, 0, 0, ShapeNone);
        auto *track = canvas.newConnection(lo, hi, 0, 0);
        track->setVisible(false);
        // Hiding the wire must not empty its point list, since a hidden line can still serve as a
        // path.
        QCOMPARE(track->drawnPoints().size(), 2);
    }

    void knobFieldsResetWhenTheirTargetsGo() {
        Canvas canvas;
        auto *lo = canvas.newObject(0, 0, 0, 0, ShapeNone);
        auto *hi = canvas.newObject(0, 50, 0, 0, ShapeNone);
        auto *body = canvas.newObject(0, 0, 60, 60, ShapeNone);
        auto *knob = canvas.newObject(0, 0, 10, 10, ShapeNone);
        auto *track = canvas.newConnection(lo, hi, 0, 0);
        knob->knobKind = KnobSlide;
        knob->knobParent = body;
        knob->knobTrack = track;
        QVERIFY(knob->isActiveKnob());
        // The knob points at the track, so removing the connection has to reach the knob too;
        // afterwards it no longer counts as active although its parent still exists.
        canvas.removeConnection(track);
        QVERIFY(!knob->isActiveKnob());
    }

    void singleSelection() {
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 10, 10, ShapeNone);
        auto *b = canvas.newObject(20, 0, 10, 10, ShapeNone);
        auto *w = canvas.newConnection(a, b, 0, 0);
        canvas.setSelected(a, true);
        QCOMPARE(canvas.singleSelectedObject(), a);
        QCOMPARE(canvas.singleSelectedConnection(), nullptr);
        canvas.setSelected(w, true);
        // Objects and connections count together: with a and w both selected there is no single
        // object, though just one object is selected.
        QCOMPARE(canvas.singleSelectedObject(), nullptr);
        canvas.setSelected(a, false);
        QCOMPARE(canvas.singleSelectedConnection(), w);
        canvas.options &= ~OptionCanSelect;
        canvas.setSelected(b, true);
        // a was deselected above, so a count of 0 shows that selecting b had no effect without the
        // option.
        QCOMPARE(canvas.selectedObjectCount(), 0);
    }

    void repaintRequestsAreRecordedAndMergedUnderLock() {
        Canvas canvas;
        auto *a = canvas.newObject(10, 10, 20, 20, ShapeNone);
        // Drops the requests made while creating the object, so the next log holds the one from
        // repaintObject.
        canvas.takeRepaints();
        a->repaintObject();
        auto log = canvas.takeRepaints();
        QCOMPARE(log.rects.size(), std::size_t(1));
        QCOMPARE(log.rects[0], Rect(10, 10, 20, 20));
        canvas.setSelected(a, true);
        canvas.takeRepaints();
        a->repaintObject();
        // The position moves out by 3, 10 to 7, and the size grows by 3 on both sides, 20 to 26.
        QCOMPARE(canvas.takeRepaints().rects[0], Rect(7, 7, 26, 26)); // grown by 3 when selected

        canvas.holdRepaints();
        canvas.holdRepaints();
        a->setLeft(50);
        a->repaintObject();
        canvas.releaseRepaints();
        // Holds nest: after two holds the first release still lets nothing through, and the second
        // one delivers the merged request.
        QCOMPARE(canvas.pendingRepaints().count, 0);
        canvas.releaseRepaints();
        log = canvas.takeRepaints();
        QVERIFY(log.all);
        QCOMPARE(log.count, 1);   // one repaint of the whole control
        canvas.releaseRepaints(); // unbalanced unlock is harmless
        QCOMPARE(canvas.repaintHoldCount(), 0);
    }

    void repaintLogIsBounded() {
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 5, 5, ShapeNone);
        for (int i = 0; i < 10000; ++i) a->repaintObject();
        const auto &log = canvas.pendingRepaints();
        QVERIFY(log.all);
        // The log gives up single rectangles for one full repaint, so 10000 requests that nobody
        // collects can't grow the list without limit.
        QVERIFY(log.rects.size() <= 256);
    }

    void sizeChangeToNothingIsIgnored() {
        Canvas canvas;
        auto *a = canvas.newObject(0, 0, 30, 40, ShapeNone);
        a->setBounds(5, 6, 0, 10);
        // The new position is taken but the size is refused as a whole: width 0 also discards the
        // valid height 10, leaving 30 by 40.
        QCOMPARE(a->boundsRect(), Rect(5, 6, 30, 40));
    }
};

// Creates no application object, so the tests here can't rely on an event loop or widgets.
QTEST_APPLESS_MAIN(TestCanvas)
#include "tst_canvas.moc"
