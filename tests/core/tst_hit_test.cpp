// What the pointer hits: the nine code bits, near versus on, wires over bodies,
// knobs over their hidden tracks, handles, and the scroll offset.

#include "canvas/hit_test.h"
#include "core_printers.h"

#include <QTest>

namespace {

// A body crossed by a wire, a second wire with a bend, and a potentiometer-like
// group: a body holding a slide knob over a hidden track below the objects.
struct Scene {
    // Scene frees none of the raw pointers below; they all come from this canvas, so they are good
    // only as long as the Scene lives.
    Canvas canvas;
    CanvasObject *body, *pinA, *pinB, *pinC, *pinD;
    Wire *wire, *bent;
    CanvasObject *pot, *lowEnd, *highEnd, *knob;
    Wire *track;

    Scene() {
        // Handles start off so that the plain cases see none of their bits; the handle cases
        // switch them on themselves.
        canvas.options = OptionCanDrag | OptionCanSelect;
        canvas.resizeHandles = false;
        // The wire runs level at y = 130 from x = 50 to 250, through the middle of the body, which
        // starts at (100, 100) and is 80 by 60.
        pinA = hidden(50, 130);
        pinB = hidden(250, 130);
        body = canvas.newObject(100, 100, 80, 60, ShapeNone);
        wire = canvas.newConnection(pinA, pinB, 0, 0);
        // With the bend at (150, 350) each leg falls or rises 50 px over 100, so the first leg
        // passes through (100, 325), a point several cases press.
        pinC = hidden(50, 300);
        pinD = hidden(250, 300);
        bent = canvas.newConnection(pinC, pinD, 0, 0);
        bent->appendBendPoint(Point(150, 350));

        // The track stands upright at x = 447 from y = 222 up to 144. The knob starts at (434,
        // 214) and is 27 by 17, so its middle, 434 + 13 and 214 + 8, sits on the low end.
        lowEnd = hidden(447, 222);
        highEnd = hidden(447, 144);
        track = canvas.newConnection(lowEnd, highEnd, 0, 0);
        track->setBelowObjects(true);
        track->setVisible(false);
        pot = canvas.newObject(400, 100, 72, 179, ShapeNone);
        knob = canvas.newObject(434, 214, 27, 17, ShapeNone);
        // A knob hit needs the track as well as the kind: inactiveKnobIsAnObject clears knobTrack
        // alone and the knob bit goes.
        knob->knobKind = KnobSlide;
        knob->knobParent = pot;
        knob->knobTrack = track;
    }
    // An invisible object of no size, used as a wire end: it fixes a position without adding
    // anything that can be hit.
    CanvasObject *hidden(int x, int y) {
        CanvasObject *o = canvas.newObject(x, y, 0, 0, ShapeNone);
        o->setVisible(false);
        return o;
    }
    // Any other name, the empty one included, gives null, which is just what a row expecting no
    // object has to compare with.
    CanvasObject *objectNamed(const QString &n) {
        if (n == "body") return body;
        if (n == "pot") return pot;
        if (n == "knob") return knob;
        return nullptr;
    }
    Wire *connectionNamed(const QString &n) {
        if (n == "wire") return wire;
        if (n == "bent") return bent;
        if (n == "track") return track;
        return nullptr;
    }
};

} // namespace

// Every case builds its own Scene, so selecting, hiding or scrolling in one cannot leak into the
// next.
class TestHitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bits as the rows use them: 0x0001 nowhere, 0x0002 near an object, 0x0004 on it, 0x0008 on a
    // wire, 0x0100 on a knob. Being on an object includes being near it, hence 0x0006.
    void codes_data() {
        QTest::addColumn<Point>("point");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("connection");

        QTest::newRow("empty canvas") << Point(20, 20) << 3 << 0x0001 << ""
                                      << "";
        QTest::newRow("inside body") << Point(110, 110) << 3 << 0x0006 << "body"
                                     << "";
        QTest::newRow("outline pixel is only near") << Point(100, 110) << 3 << 0x0002 << "body"
                                                    << "";
        QTest::newRow("3 px left is near") << Point(97, 110) << 3 << 0x0002 << "body"
                                           << "";
        QTest::newRow("4 px left is nothing") << Point(96, 110) << 3 << 0x0001 << ""
                                              << "";
        // The last column of the body is 100 + 80 - 1 = 179, so 182 is 3 px away and 183 is 4. On
        // the left the count starts from 100 itself.
        QTest::newRow("3 px right is near") << Point(182, 110) << 3 << 0x0002 << "body"
                                            << "";
        QTest::newRow("4 px right is nothing") << Point(183, 110) << 3 << 0x0001 << ""
                                               << "";
        // The wire is drawn over the body, so it takes the press.
        QTest::newRow("wire over body") << Point(140, 130) << 3 << 0x000A << "body"
                                        << "wire";
        // Exactly 3 px below the line at y = 130: the tolerance is inclusive.
        QTest::newRow("wire within tolerance") << Point(140, 133) << 3 << 0x000A << "body"
                                               << "wire";
        QTest::newRow("wire alone") << Point(60, 130) << 3 << 0x0008 << ""
                                    << "wire";
        // In the wire's grown box but off its line: empty code becomes nowhere.
        QTest::newRow("box but off line") << Point(60, 132) << 1 << 0x0001 << ""
                                          << "";
        QTest::newRow("bent wire leg") << Point(100, 325) << 3 << 0x0008 << ""
                                       << "bent";
        // The hidden track lies below the objects: the knob wins and is a knob.
        QTest::newRow("knob over its track") << Point(447, 222) << 3 << 0x0106 << "knob"
                                             << "track";
        // 10 px left of the track, beyond the tolerance, but still inside the knob.
        QTest::newRow("knob beside its track") << Point(437, 218) << 3 << 0x0106 << "knob"
                                               << "";
        // Above the knob, which starts at y = 214. The track is reported as the connection, yet
        // adds no 0x0008, so the body keeps the press.
        QTest::newRow("body on the track") << Point(447, 180) << 3 << 0x0006 << "pot"
                                           << "track";
        // The knob's left outline is x = 434, where the knob is only near while the pot is fully
        // under the point; being on beats being near.
        QTest::newRow("knob outline is only near") << Point(434, 222) << 3 << 0x0006 << "pot"
                                                   << "";
    }
    void codes() {
        QFETCH(Point, point);
        QFETCH(int, tolerance);
        QFETCH(int, code);
        QFETCH(QString, object);
        QFETCH(QString, connection);
        Scene s;
        const HitResult r = hitTest(s.canvas, point, tolerance);
        QCOMPARE(QString::number(r.code, 16), QString::number(code, 16));
        QCOMPARE(r.object, s.objectNamed(object));
        // The connection is compared only if the row names one or expects nowhere. For "inside
        // body", say, r.connection may hold anything.
        if (!connection.isEmpty() || code == 0x0001)
            QCOMPARE(r.connection, s.connectionNamed(connection));
    }

    void invisibleObjectsAreNeverHit() {
        Scene s;
        s.body->setVisible(false);
        const HitResult r = hitTest(s.canvas, Point(110, 110), 3);
        QCOMPARE(r.code, quint16(HitNowhere));
        QCOMPARE(r.object, nullptr);
    }

    void scrollOffsetShiftsTheClientPoint() {
        Scene s;
        s.canvas.setScrollOffset(Point(50, 40));
        // (60, 70) plus the offset (50, 40) is (110, 110), inside the body; (200, 200) becomes
        // (250, 240), clear of everything.
        QCOMPARE(hitTest(s.canvas, Point(60, 70), 3).code, quint16(0x0006));
        QCOMPARE(hitTest(s.canvas, Point(200, 200), 3).code, quint16(0x0001));
    }

    void handlesOnlyWithHandleResize() {
        Scene s;
        s.canvas.setSelected(s.body, true);
        // Selection alone adds no handle bit; 0x0080 appears once resizeHandles is on too.
        QCOMPARE(hitTest(s.canvas, Point(101, 101), 3).code, quint16(0x0006));
        s.canvas.resizeHandles = true;
        QCOMPARE(hitTest(s.canvas, Point(101, 101), 3).code, quint16(0x0086));
        // Outside the body but on its bottom-right handle: still the selected body.
        const HitResult r = hitTest(s.canvas, Point(181, 161), 3);
        // Near plus handle, without 0x0004, because the point lies past the body's last pixel
        // (179, 159).
        QCOMPARE(r.code, quint16(0x0082));
        QCOMPARE(r.object, s.body);
        QCOMPARE(hitTest(s.canvas, Point(183, 163), 3).code, quint16(0x0001));
    }

    void selectedKnobHasNoHandles() {
        Scene s;
        s.canvas.resizeHandles = true;
        s.canvas.setSelected(s.knob, true);
        // Inside the knob, within reach of its top-middle handle.
        HitResult r = hitTest(s.canvas, Point(448, 215), 3);
        QCOMPARE(r.code, quint16(0x0106));
        QCOMPARE(r.object, s.knob);
        // On the knob's outline the body is under the point: the knob is taken
        // over, without the on-object bit, and so is no knob hit.
        r = hitTest(s.canvas, Point(447, 214), 3);
        // Unselected, an outline point goes to the pot as 0x0006 (see the codes table); selecting
        // the knob changes the answer.
        QCOMPARE(r.code, quint16(0x0002));
        QCOMPARE(r.object, s.knob);
    }

    void selectedConnectionPoints_data() {
        QTest::addColumn<Point>("point");
        QTest::addColumn<int>("code");
        QTest::newRow("bend point") << Point(151, 349) << 0x0088;
        // The end is at (50, 300), so this is 2 px off both ways and still counts with a tolerance
        // of 1; 3 px off the bend, in the last row, does not.
        QTest::newRow("end point") << Point(52, 302) << 0x0088;
        QTest::newRow("line only") << Point(100, 325) << 0x0008;
        QTest::newRow("3 px from bend, off line") << Point(153, 347) << 0x0001;
    }
    void selectedConnectionPoints() {
        QFETCH(Point, point);
        QFETCH(int, code);
        Scene s;
        s.canvas.setSelected(s.bent, true);
        const HitResult r = hitTest(s.canvas, point, 1);
        QCOMPARE(QString::number(r.code, 16), QString::number(code, 16));
        if (code != 0x0001) QCOMPARE(r.connection, s.bent);
    }

    void inactiveKnobIsAnObject() {
        Scene s;
        s.knob->knobTrack = nullptr;
        // Same point as "knob over its track", which gives 0x0106 while the track is set.
        QCOMPARE(hitTest(s.canvas, Point(447, 222), 3).code, quint16(0x0006));
    }

    void elbowIsHitOnItsCorner() {
        Scene s;
        s.bent->setStyle(WireElbowHorizontal);
        // Horizontal elbow from (50,300) to (150,350): corner at (150,300).
        QCOMPARE(hitTest(s.canvas, Point(150, 310), 1).code, quint16(0x0008));
        // This point is on the straight leg, so a miss proves the elbow replaced that path instead
        // of adding to it.
        QCOMPARE(hitTest(s.canvas, Point(100, 325), 1).code, quint16(0x0001));
    }
};

// No application object is created, so the cases must not rely on one. The moc include has to
// follow because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TestHitTest)
#include "tst_hit_test.moc"
