// The part catalog: construction from the palette, part list, slots, removal.
#include "circuit_fixture.h"
#include "core_printers.h"

#include <QTest>

// Builds parts into a fresh Circuit in every test but the last, then checks the geometry, pin
// records and net levels they start with and how these follow moves, clicks and deletion. The
// first test clicks through the palette from slot 0 and compares the parts with PaletteItems and
// classInfo; the later ones fetch a part by its palette name through place() or placeAs().
// Electrical behaviour is read with readNetLevel, where 1 and 0 are driven levels and -1 means
// that nothing drives the net.
class TestCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allPaletteItemsBuildTheirParts() {
        Circuit c;
        // Clicking in slot order makes a part's list index equal to its slot number. The loop
        // below relies on this when it uses s for partAt, slot and findPartPin alike.
        for (int s = 0; s < PaletteSlotCount; ++s) QVERIFY(c.paletteItemClick(s));
        QCOMPARE(c.partCount(), 43);
        // The part list holds twice as many entries as there are parts: 2 * 43 = 86.
        QCOMPARE(c.partListEntryCount(), 86);
        for (int s = 0; s < PaletteSlotCount; ++s) {
            Part *p = c.partAt(s);
            const PaletteItem &item = PaletteItems[s];
            const PartClassInfo &info = classInfo(item.cls);
            QCOMPARE(p->kind, item.cls);
            QCOMPARE(p->name, std::string(item.name));
            QCOMPARE(c.slot(s), p);
            QCOMPARE(p->body->boundsRect(), Rect(0, 0, info.width, info.height));
            QCOMPARE(p->pinCount(), int(info.pins.size()));
            QCOMPARE(c.partOfBody(p->body), p);
            for (int i = 0; i < p->pinCount(); ++i) {
                const CanvasObject *pin = p->pins[i];
                QVERIFY(!pin->visible());
                QCOMPARE(Point(pin->left(), pin->top()), Point(info.pins[i].x, info.pins[i].y));
                QCOMPARE(pin->width(), 0);
                QCOMPARE(pin->record->index, i);
                QCOMPARE(pin->record->owner, p);
                QCOMPARE(pin->record->ownerCode, quint8(item.cls));
                QCOMPARE(c.findPartPin(pin), std::make_pair(s, i));
                QVERIFY(p->body->hasDescendant(pin));
            }
        }
        QVERIFY(!c.paletteItemClick(0)); // a filled slot does nothing
        QCOMPARE(c.partCount(), 43);
        c.removeAll();
        QCOMPARE(c.canvas().objectCount(), 0);
        QCOMPARE(c.canvas().connectionCount(), 0);
    }

    void mcuPinsFollowThePackage() {
        Circuit c;
        auto *mcu = place(c, "单片机MCU");
        // Pins are 16 apart. Pin 13 sits at y 25 + 208 = 233 on the left, pin 14 faces it on the
        // right, and the numbers climb back to pin 27 at y 25.
        QCOMPARE(Point(mcu->pins[13]->left(), mcu->pins[13]->top()), Point(43, 25 + 16 * 13));
        QCOMPARE(Point(mcu->pins[14]->left(), mcu->pins[14]->top()), Point(161, 25 + 16 * 13));
        QCOMPARE(Point(mcu->pins[27]->left(), mcu->pins[27]->top()), Point(161, 25));
        // All listeners: a net of MCU pins alone is undriven.
        c.canvas().newConnection(mcu->pins[1], mcu->pins[2], 0, 0);
        QCOMPARE(c.readNetLevel(mcu->pins[1]), -1);
    }

    void pushButtonsDriveByKind() {
        Circuit c;
        auto *s1 = placeAs<PushButton>(c, "常开按钮S1");
        auto *s2 = placeAs<PushButton>(c, "常闭按钮S2");
        QCOMPARE(c.readNetLevel(s1->pins[0]), 1);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 0); // from creation, without a click
        // The flag follows the contact, not the press: closed is 1 for S2 at rest and for S1 held
        // down, and both read level 0.
        QCOMPARE(s2->closed, quint8(1));
        c.setButtonPressed(s2, true);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 1);
        c.setButtonPressed(s2, false);
        QCOMPARE(c.readNetLevel(s2->pins[0]), 0);
        c.setButtonPressed(s1, true);
        QCOMPARE(c.readNetLevel(s1->pins[0]), 0);
        QCOMPARE(s1->closed, quint8(1));
    }

    void potentiometerStructure() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        QVERIFY(r->knob->isActiveKnob());
        QCOMPARE(r->knob->knobTrack, r->track);
        QCOMPARE(r->knob->knobParent, r->body);
        QVERIFY(!r->track->visible());
        QVERIFY(r->track->belowObjects());
        // The track is listed from the bottom up. The knob starts centred on its first point: 34 +
        // 27 / 2 = 47 and 114 + 17 / 2 = 122 in whole numbers.
        QCOMPARE(r->track->drawnPoints(), (std::vector<Point>{{47, 122}, {47, 44}}));
        QCOMPARE(r->knob->boundsRect(), Rect(34, 114, 27, 17));
        QCOMPARE(r->body->childCount(), 4);
        // The wiper follows the knob only when told to (as the painter does).
        r->knob->knobValue = 1.0;
        QCOMPARE(c.readNetLevel(r->wiper()), 0);
        c.updateWiperFromKnob(r);
        QCOMPARE(c.readNetLevel(r->wiper()), 1);
        // setKnobValue updates the wiper itself, unlike the direct write to knobValue above. The
        // level switches at half way: 0.5 already reads 1, 0.49 reads 0.
        c.setKnobValue(r, 0.5);
        QCOMPARE(c.readNetLevel(r->wiper()), 1);
        c.setKnobValue(r, 0.49);
        QCOMPARE(c.readNetLevel(r->wiper()), 0);
    }

    void deletingPartRemovesWiresAndFreesSlot() {
        Circuit c;
        auto *k1 = place(c, "开关K1");
        auto *vcc = place(c, "电源正VCC");
        wire(c, vcc, 0, k1, 0);
        c.deletePart(k1);
        QCOMPARE(c.canvas().connectionCount(), 0);
        // The wire must also be gone from the pin of the part that stays.
        QCOMPARE(vcc->pins[0]->joinedObjectCount(), 0);
        QCOMPARE(c.slot(slotOf("开关K1")), nullptr);
        auto *again = place(c, "开关K1");
        QCOMPARE(again->name, std::string("K1"));
        // Deleting K1 left VCC alone at index 0, so the new switch is appended at 1.
        QCOMPARE(c.indexOfPart(again), 1);
    }

    void movingBodyMovesPinsAndWires() {
        Circuit c;
        auto *vcc = place(c, "电源正VCC");
        auto *led = place(c, "发光二极管LED3");
        auto *w = wire(c, vcc, 0, led, 0);
        c.movePartTo(led->body, 200, 100);
        QCOMPARE(led->body->boundsRect().topLeft(), Point(200, 100));
        // The wire was drawn towards the LED, so its last point is the LED's pin, 24 right of and
        // 8 below the body's corner.
        QCOMPARE(w->drawnPoints().back(), Point(200 + 24, 100 + 8));
        auto *pot = placeAs<Potentiometer>(c, "可调电阻R");
        c.movePartTo(pot->body, 10, 20);
        // Track and knob shift by the body's move of (10, 20): 47 + 10 = 57, 122 + 20 = 142, 44 +
        // 20 = 64.
        QCOMPARE(pot->track->drawnPoints(), (std::vector<Point>{{57, 142}, {57, 64}}));
        QCOMPARE(pot->knob->boundsRect().topLeft(), Point(44, 134));
    }

    void documentTypeCodes() {
        PartClass cls;
        QVERIFY(classOfDocType(14, &cls));
        QCOMPARE(cls, PartClass::LedBar);
        QVERIFY(classOfDocType(19, &cls));
        QCOMPARE(cls, PartClass::AudioAnalyser);
        QVERIFY(!classOfDocType(0, &cls));
        QVERIFY(!classOfDocType(29, &cls));
        // S1 and S2 share one class, so the number is needed to pick the slot.
        QCOMPARE(paletteSlotOf(PartClass::PushButton, 2), slotOf("常闭按钮S2"));
    }
};

QTEST_APPLESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
