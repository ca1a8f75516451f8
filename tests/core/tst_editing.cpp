// Editing with the mouse: wiring, buttons, keys, switches, instrument clicks and
// the double-click's dialogs.
#include "circuit_fixture.h"
#include "core_printers.h"
#include "editor/editing.h"

#include <QTest>

namespace {
Point at(const CanvasObject *pin, int dx = 0, int dy = 0) {
    return Point(pin->left() + dx, pin->top() + dy);
}
} // namespace

class TestEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wiringSequences_data() {
        // Releases: 'A' / 'B' on those pins, '.' on empty canvas.
        QTest::addColumn<QString>("releases");
        QTest::addColumn<int>("wires");
        QTest::addColumn<int>("pending");
        QTest::newRow("A then B") << "AB" << 1 << 0;
        QTest::newRow("A, A again, B") << "AAB" << 1 << 0;
        QTest::newRow("A, empty, B") << "A.B" << 0 << 1;
        QTest::newRow("A, B, B, A: no second wire") << "ABBA" << 1 << 0;
        QTest::newRow("B, A then A, B") << "BAAB" << 1 << 0;
    }
    void wiringSequences() {
        QFETCH(QString, releases);
        QFETCH(int, wires);
        QFETCH(int, pending);
        Circuit c;
        Editing e(c);
        auto *vcc = place(c, "电源正VCC");
        auto *led = place(c, "发光二极管LED3");
        c.movePartTo(led->body, 200, 200);
        for (QChar r : releases) {
            const Point p = r == u'A'   ? at(vcc->pins[0], 2, -3)
                            : r == u'B' ? at(led->pins[0])
                                        : Point(600, 600);
            e.mouseUp(p, nullptr);
        }
        QCOMPARE(c.canvas().connectionCount(), wires);
        QCOMPARE(e.pendingCount(), pending);
        if (wires && releases.startsWith(u'A')) {
            Wire *w = c.canvas().connectionAt(0);
            QCOMPARE(w->source(), vcc->pins[0]); // first clicked is the source
            QCOMPARE(w->destination(), led->pins[0]);
            QCOMPARE(w->style(), quint8(WireStraight));
            QCOMPARE(w->pointCount(), 0);
        }
    }

    void pendingPinForgottenWhenPartsGo() {
        Circuit c;
        Editing e(c);
        auto *vcc = place(c, "电源正VCC");
        e.mouseUp(at(vcc->pins[0]), nullptr);
        QCOMPARE(e.pendingCount(), 1);
        e.deletePart(vcc);
        QCOMPARE(e.pendingCount(), 0);
        auto *gnd = place(c, "电源负GND");
        e.mouseUp(at(gnd->pins[0]), nullptr);
        c.removeAll();
        QCOMPARE(e.pendingCount(), 0);
    }

    void pushButtonsFollowPressAndRelease() {
        Circuit c;
        Editing e(c);
        auto *s2 = placeAs<PushButton>(c, "常闭按钮S2");
        const Point mid(30, 100);
        e.mouseDown(mid, s2->body, 0x0006);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 1);
        e.mouseUp(mid, s2->body);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 0);
        // A press on a wire over the button does not press it.
        e.mouseDown(mid, s2->body, 0x000A);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 0);
    }

    void keypadKeys() {
        Circuit c;
        Editing e(c);
        auto *pad = placeAs<Keypad>(c, "4×4键盘");
        QCOMPARE(e.keyAtPoint(Point(135, 10), pad), std::make_pair(1, 0));
        QCOMPARE(e.keyAtPoint(Point(29, 10), pad), std::make_pair(-1, 0));
        QCOMPARE(e.keyAtPoint(Point(100, 60), pad), std::make_pair(1, 2));
        e.mouseDown(Point(100, 60), pad->body, 0x0006); // column 1, row 2: key index 6
        QCOMPARE(pad->keys[6], quint8(1));
        // Released over the neighbouring key: the first stays pressed.
        e.mouseUp(Point(100, 84), pad->body);
        QCOMPARE(pad->keys[6], quint8(1));
        e.mouseUp(Point(100, 60), pad->body);
        QCOMPARE(pad->keys[6], quint8(0));
    }

    void clicksThrowSwitchesAndScheduleWindows() {
        Circuit c;
        Editing e(c);
        auto *k0 = placeAs<ToggleSwitch>(c, "开关K0");
        QCOMPARE(e.objectClick(k0->body, Point(50, 10)), WindowNone);
        QCOMPARE(k0->closed, quint8(1));
        auto *scope = place(c, "示波器");
        c.movePartTo(scope->body, 300, 0);
        QCOMPARE(e.objectClick(scope->body, Point(350, 40)), WindowOscilloscope);
        QCOMPARE(e.objectClick(scope->body, at(scope->pins[3])), WindowNone); // on a pin
        auto *audio = place(c, "音频分析");
        QCOMPARE(e.objectClick(audio->body, Point(20, 20)), WindowAudioAnalyser);
    }

    void doubleClickChoosesDialog() {
        Circuit c;
        Editing e(c);
        auto *vcc = place(c, "电源正VCC");
        auto *scope = place(c, "示波器");
        auto *w = wire(c, vcc, 0, scope, 0);
        Wire *wireOut = nullptr;
        Part *partOut = nullptr;
        QCOMPARE(e.doubleClickTarget(&wireOut, &partOut), Editing::DoubleClick::Nothing);
        c.canvas().setSelected(w, true);
        QCOMPARE(e.doubleClickTarget(&wireOut, &partOut), Editing::DoubleClick::WireStyle);
        QCOMPARE(wireOut, w);
        QCOMPARE(Editing::radioForStyle(WireCurved), -1);
        e.applyWireDialog(w, Editing::WireDialogAnswer::Restyle, 2);
        QCOMPARE(w->style(), quint8(WireElbowVertical));
        e.applyWireDialog(w, Editing::WireDialogAnswer::Cancel, 0);
        QCOMPARE(w->style(), quint8(WireElbowVertical));
        e.applyWireDialog(w, Editing::WireDialogAnswer::Delete, 0);
        QCOMPARE(c.canvas().connectionCount(), 0);

        c.canvas().setSelected(scope->body, true);
        QCOMPARE(e.doubleClickTarget(&wireOut, &partOut), Editing::DoubleClick::DeletePart);
        QCOMPARE(partOut, scope);
        QCOMPARE(e.deletePart(scope), WindowOscilloscope);
        QCOMPARE(c.partCount(), 1);
        QVERIFY(c.paletteItemClick(slotOf("示波器")));
    }
};

QTEST_APPLESS_MAIN(TestEditing)
#include "tst_editing.moc"
