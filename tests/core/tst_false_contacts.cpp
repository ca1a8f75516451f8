// No edit leaves a pin lying on a wire or a pin it is not joined to: a moved
// part's pin dropped on a wire or on another part's pin, or a moved part's wire
// swept across another pin, goes back where it came from; a new wire that would
// cross a pin is not made; a new part dropped on a wire or a pin is nudged off
// it. What was already so before the drag does not hold a move up.
#include "canvas/interaction.h"
#include "circuit_fixture.h"
#include "core_printers.h"
#include "document/dps_writer.h"
#include "editor/edit_history.h"
#include "editor/editing.h"
#include "editor/false_contacts.h"
#include "editor/placement.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

// Whole-unit scaling of canvas points, as the layouts below are written.
static Point operator*(int k, Point p) {
    return {k * p.x(), k * p.y()};
}
static Point operator*(Point p, int k) {
    return k * p;
}
static Point operator/(Point p, int k) {
    return (PointF(p) / double(k)).toPoint();
}

namespace {

CanvasMouse mouse(Point p, MouseButtons held) {
    CanvasMouse m;
    m.pos = p;
    m.button = Button::Left;
    m.buttons = held;
    return m;
}

Point at(const CanvasObject *o) {
    return Point(o->left(), o->top());
}

// A VCC wired to an LED far to its right, a straight horizontal wire; a second,
// unwired LED below it, and a third wire-free part off to the side.
struct Bench : CanvasListener {
    Circuit c;
    CanvasInteraction in{c.canvas()};
    EditHistory history{c};
    Part *vcc, *lit, *spare;
    Wire *wire;
    int refusals = 0;

    Bench() {
        c.canvas().options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
        in.setListener(this);
        in.dropMisleads = [this](const std::vector<CanvasObject *> &moving, const Wire *w) {
            return falseContactsOf(c, moving, w);
        };
        vcc = place(c, "电源正VCC");
        lit = place(c, "发光二极管LED3");
        spare = place(c, "发光二极管LED4");
        c.movePartTo(vcc->body, 40, 200);
        c.movePartTo(spare->body, 300, 400);
        // The LED's pin level with the VCC's pin, 400 units to the right.
        moveBy(lit, at(vcc->pins[0]) + Point(400, 0) - at(lit->pins[0]));
        wire = c.canvas().newConnection(vcc->pins[0], lit->pins[0], 0, 0);
        wire->setStyle(WireStraight);
    }
    void onMoveRefused(Point) override { ++refusals; }
    void moveBy(Part *p, Point d) {
        c.movePartTo(p->body, p->body->left() + d.x(), p->body->top() + d.y());
    }
    // A student's drag: press on the body's middle, away from its pins.
    void drag(Part *p, Point d) {
        const Point from = p->body->boundsRect().center();
        drag(from, from + d);
    }
    void drag(Point from, Point to) {
        history.begin();
        in.press(mouse(from, Button::Left));
        in.move(mouse(from + Point(6, 6), Button::Left));
        in.move(mouse(to, Button::Left));
        in.release(mouse(to, Button::None));
        history.end();
    }
    void click(Point p) {
        in.press(mouse(p, Button::Left));
        in.release(mouse(p, Button::None));
    }
    Point onWire(int fraction) const {
        const Point a = at(vcc->pins[0]), b = at(lit->pins[0]);
        return a + (b - a) * fraction / 4;
    }
};

} // namespace

class TestFalseContacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesThatWouldLookConnectedGoBack_data() {
        QTest::addColumn<int>("which");  // 0: the spare LED, 1: the wired LED
        QTest::addColumn<int>("target"); // what to aim at, see below
        QTest::addColumn<bool>("refused");
        // 0: the spare's pin onto the wire's middle; 1: one unit off it;
        // 2: 10 units clear of it; 3: the wired LED down so its wire runs
        // across the spare's pin; 4: the wired LED down, the wire clear.
        QTest::newRow("pin on the wire") << 0 << 0 << true;
        QTest::newRow("pin one unit from the wire") << 0 << 1 << true;
        QTest::newRow("pin clear of the wire") << 0 << 2 << false;
        QTest::newRow("wire swept across a pin") << 1 << 3 << true;
        QTest::newRow("wire swept clear") << 1 << 4 << false;
    }
    void movesThatWouldLookConnectedGoBack() {
        QFETCH(int, which);
        QFETCH(int, target);
        QFETCH(bool, refused);
        Bench b;
        Part *p = which == 0 ? b.spare : b.lit;
        const Point pin = at(p->pins[0]);
        Point d;
        switch (target) {
        case 0: d = b.onWire(2) - pin; break;
        case 1: d = b.onWire(2) + Point(0, 1) - pin; break;
        case 2: d = b.onWire(2) + Point(0, 10) - pin; break;
        case 3: {
            // The wired LED's pin goes to the mirror of the VCC's pin through
            // the spare's pin, so the straight wire passes right over it.
            d = 2 * at(b.spare->pins[0]) - at(b.vcc->pins[0]) - pin;
            break;
        }
        case 4: d = 2 * at(b.spare->pins[0]) - at(b.vcc->pins[0]) + Point(40, 0) - pin; break;
        }
        const Rect bodyBefore = p->body->boundsRect();
        b.drag(p, d);
        QCOMPARE(b.refusals, refused ? 1 : 0);
        QCOMPARE(p->body->boundsRect(), refused ? bodyBefore : bodyBefore.translated(d));
        QCOMPARE(at(p->pins[0]), refused ? pin : pin + d);
        // A refused drag is no edit: nothing to undo.
        QCOMPARE(b.history.canUndo(), !refused);
        QVERIFY(falseContactsOf(b.c, {b.vcc->body, b.lit->body, b.spare->body}).empty());
    }

    void theOutlineWarnsBeforeTheDrop() {
        Bench b;
        const Point from = b.spare->body->boundsRect().center();
        const Rect home = b.spare->body->boundsRect();
        const Point onWire = from + b.onWire(2) - at(b.spare->pins[0]);
        b.in.press(mouse(from, Button::Left));
        b.in.move(mouse(from + Point(6, 6), Button::Left));
        QVERIFY(!b.in.feedback().misleads);
        b.in.move(mouse(onWire, Button::Left));
        QVERIFY(b.in.feedback().misleads);
        // Judging the spot left the part where the drag found it.
        QCOMPARE(b.spare->body->boundsRect(), home);
        b.in.move(mouse(onWire + Point(0, 10), Button::Left));
        QVERIFY(!b.in.feedback().misleads);
        b.in.release(mouse(onWire + Point(0, 10), Button::None));
        QCOMPARE(b.refusals, 0);
        QCOMPARE(b.spare->body->boundsRect(), home.translated(onWire + Point(0, 10) - from));

        // A bend drag warns alike, and the new bend follows the pointer as before.
        const Point across = 2 * at(b.spare->pins[0]) - at(b.vcc->pins[0]);
        b.click(b.onWire(1));
        b.in.press(mouse(b.onWire(1), Button::Left));
        b.in.move(mouse(b.onWire(1) + Point(0, -20), Button::Left));
        QVERIFY(!b.in.feedback().misleads);
        b.in.move(mouse(across, Button::Left));
        QVERIFY(b.in.feedback().misleads);
        QCOMPARE(b.wire->pointCount(), 1); // the bend made at the press, not yet moved
        QCOMPARE(b.wire->points(0), b.onWire(1));
        b.in.release(mouse(across, Button::None));
        QCOMPARE(b.wire->pointCount(), 0);
        QCOMPARE(b.refusals, 1);
    }

    void contactsAlreadyThereDoNotHoldAMoveUp() {
        Bench b;
        // An older file may hold a pin on a wire; moving the wire's end along
        // its own line keeps that picture, and is no new fault.
        b.moveBy(b.spare, b.onWire(1) - at(b.spare->pins[0]));
        QCOMPARE(falseContactsOf(b.c, {b.spare->body}).size(), std::size_t(1));
        b.drag(b.lit, Point(60, 0));
        QCOMPARE(b.refusals, 0);
        QVERIFY(b.history.canUndo());
        // Moving the spare off the wire is always allowed.
        b.drag(b.spare, Point(0, 40));
        QCOMPARE(b.refusals, 0);
        QVERIFY(falseContactsOf(b.c, {b.spare->body}).empty());
    }

    void bendsAndElbowsCountAsDrawn() {
        Bench b;
        // Elbow: the wire runs right along the VCC's row, then down to the LED.
        b.moveBy(b.lit, Point(0, 200));
        b.wire->setStyle(WireElbowHorizontal);
        const Point corner(at(b.lit->pins[0]).x(), at(b.vcc->pins[0]).y());
        const Point down = corner + Point(0, 100); // on the vertical leg
        b.drag(b.spare, down - at(b.spare->pins[0]));
        QCOMPARE(b.refusals, 1);
        // The straight line between the ends would miss that point entirely.
        b.wire->setStyle(WireStraight);
        b.drag(b.spare, down - at(b.spare->pins[0]));
        QCOMPARE(b.refusals, 1);
        QCOMPARE(at(b.spare->pins[0]), down);
    }

    void bendsThatDrawTheWireAcrossAPinGoBack() {
        Bench b;
        const Point v = at(b.vcc->pins[0]), spare = at(b.spare->pins[0]);
        // A bend here draws the wire's first leg straight over the spare's pin.
        const Point across = 2 * spare - v;
        b.click(b.onWire(2));
        QVERIFY(b.wire->selected());
        b.drag(b.onWire(2), across);
        QCOMPARE(b.wire->pointCount(), 0);
        QCOMPARE(b.refusals, 1);
        QVERIFY(!b.history.canUndo());
        // A bend clear of every pin is made; moving it across one puts it back.
        const Point clear = b.onWire(2) + Point(0, -60);
        b.drag(b.onWire(2), clear);
        QCOMPARE(b.wire->pointCount(), 1);
        b.drag(clear, across);
        QCOMPARE(b.refusals, 2);
        QCOMPARE(b.wire->points(0), clear);
        QVERIFY(falseContactsOf(b.c, {}, b.wire).empty());
    }

    void manyRandomDragsNeverLeaveAFalseContact() {
        // A busier circuit: every wire runs between parts that move, with
        // elbows and bends; hundreds of drags of one part or several, each
        // either lands clean or changes nothing at all.
        Bench b;
        Part *gate = place(b.c, "与门1");
        Part *k0 = place(b.c, "开关K0");
        b.c.movePartTo(gate->body, 600, 100);
        b.c.movePartTo(k0->body, 100, 500);
        Wire *w1 = b.c.canvas().newConnection(gate->pins[2], b.spare->pins[0], 0, 0);
        w1->setStyle(WireElbowVertical);
        Wire *w2 = b.c.canvas().newConnection(k0->pins[1], gate->pins[0], 0, 0);
        w2->appendBendPoint(Point(450, 450));
        std::vector<Part *> parts{b.vcc, b.lit, b.spare, gate, k0};
        std::vector<CanvasObject *> bodies;
        for (Part *p : parts) bodies.push_back(p->body);
        QVERIFY(falseContactsOf(b.c, bodies).empty());
        QRandomGenerator rng(20261215);
        int refused = 0;
        for (int i = 0; i < 300; ++i) {
            Canvas &canvas = b.c.canvas();
            canvas.clearSelection();
            Part *p = parts[rng.bounded(int(parts.size()))];
            canvas.setSelected(p->body, true);
            if (rng.bounded(3) == 0)
                canvas.setSelected(parts[rng.bounded(int(parts.size()))]->body, true);
            const QByteArray before = QByteArray::fromStdString(writeDocument(b.c));
            const int refusals = b.refusals;
            // Keep every pin on the canvas's positive side.
            Point d(rng.bounded(-150, 151), rng.bounded(-150, 151));
            for (int k = 0; k < canvas.selectedObjectCount(); ++k) {
                const Rect f = partFootprint(b.c.partOfBody(canvas.selectedObjects(k)));
                d.setX(std::max(d.x(), -f.left()));
                d.setY(std::max(d.y(), -f.top()));
            }
            const Point from = p->body->boundsRect().center();
            b.drag(from, from + d);
            if (b.refusals != refusals) {
                ++refused;
                QCOMPARE(QByteArray::fromStdString(writeDocument(b.c)), before);
            }
            QVERIFY2(falseContactsOf(b.c, bodies).empty(), qPrintable(QString::number(i)));
        }
        // Both kinds of outcome happened.
        QVERIFY(refused > 0 && refused < 300);
    }

    void pinsDroppedOnPinsGoBack_data() {
        QTest::addColumn<Point>("off");  // from the ground's pin, canvas units
        QTest::addColumn<bool>("wired"); // a wire joins the two pins
        QTest::addColumn<bool>("refused");
        QTest::newRow("right on it") << Point(0, 0) << false << true;
        QTest::newRow("three units off") << Point(3, -3) << false << true;
        QTest::newRow("four units off") << Point(4, 0) << false << false;
        QTest::newRow("on a pin it is wired to") << Point(0, 0) << true << false;
    }
    void pinsDroppedOnPinsGoBack() {
        QFETCH(Point, off);
        QFETCH(bool, wired);
        QFETCH(bool, refused);
        Bench b;
        Part *gnd = place(b.c, "电源负GND");
        b.moveBy(gnd, Point(600, 300) - at(gnd->pins[0]));
        if (wired) b.c.canvas().newConnection(b.spare->pins[0], gnd->pins[0], 0, 0);
        const Point pin = at(b.spare->pins[0]);
        b.drag(b.spare, at(gnd->pins[0]) + off - pin);
        QCOMPARE(b.refusals, refused ? 1 : 0);
        QCOMPARE(at(b.spare->pins[0]), refused ? pin : at(gnd->pins[0]) + off);
        // The owner can tell a pin on a pin from a pin on a wire.
        QCOMPARE(anyPinOnPin(b.in.lastRefusal()), refused);
        QCOMPARE(b.history.canUndo(), !refused);
    }

    void aNewWireAcrossAPinIsNotMade_data() {
        QTest::addColumn<int>("aside"); // the middle pin's distance from the line
        QTest::addColumn<bool>("made");
        QTest::newRow("through the pin") << 0 << false;
        QTest::newRow("grazing it") << 2 << false;
        QTest::newRow("clear of it") << 10 << true;
    }
    void aNewWireAcrossAPinIsNotMade() {
        QFETCH(int, aside);
        QFETCH(bool, made);
        Bench b;
        Editing e(b.c);
        // The ground's pin 200 units straight below the VCC's pin, the spare's
        // pin between them, `aside` units to the right of the line.
        Part *gnd = place(b.c, "电源负GND");
        const Point v = at(b.vcc->pins[0]);
        b.moveBy(gnd, v + Point(0, 200) - at(gnd->pins[0]));
        b.moveBy(b.spare, v + Point(aside, 100) - at(b.spare->pins[0]));
        const int wires = b.c.canvas().connectionCount();
        QVERIFY(e.mouseUp(v, nullptr));
        QCOMPARE(e.mouseUp(at(gnd->pins[0]), nullptr), made);
        QCOMPARE(b.c.canvas().connectionCount(), wires + (made ? 1 : 0));
        QCOMPARE(e.pendingCount(), 0);
        const auto &joined = b.vcc->pins[0]->joinedObjectList();
        QCOMPARE(std::find(joined.begin(), joined.end(), gnd->pins[0]) != joined.end(), made);
    }

    void droppedPartsAreNudgedOffWires() {
        Bench b;
        Part *fresh = place(b.c, "发光二极管LED0");
        // Centre it so its pin would lie on the wire.
        const Point centreToPin = fresh->body->boundsRect().center() - at(fresh->pins[0]);
        placeCentredAt(b.c, fresh, b.onWire(3) + centreToPin);
        QVERIFY(falseContactsOf(b.c, {fresh->body}).empty());
        const Point off = at(fresh->pins[0]) - b.onWire(3);
        QVERIFY2(off.manhattanLength() <= 10, qPrintable(QString::number(off.manhattanLength())));
        // Where no wire is, it lands exactly where it was dropped.
        Part *other = place(b.c, "发光二极管LED1");
        placeCentredAt(b.c, other, Point(600, 600));
        QCOMPARE(other->body->left(), 600 - other->body->width() / 2);
        QCOMPARE(other->body->top(), 600 - other->body->height() / 2);
        // Nor does a new part stay with its pin on another part's pin.
        Part *third = place(b.c, "发光二极管LED2");
        placeCentredAt(b.c, third, at(other->pins[0]) + centreToPin);
        QVERIFY(falseContactsOf(b.c, {third->body}).empty());
        const Point apart = at(third->pins[0]) - at(other->pins[0]);
        QVERIFY(qAbs(apart.x()) > PinOnPinReach || qAbs(apart.y()) > PinOnPinReach);
    }
};

QTEST_GUILESS_MAIN(TestFalseContacts)
#include "tst_false_contacts.moc"
