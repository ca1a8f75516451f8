// The part catalog: construction from the palette, part list, slots, removal.
#include "circuit_fixture.h"
#include "core_printers.h"

#include <QTest>

class TestCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allPaletteItemsBuildTheirParts() {
        Circuit c;
        for (int s = 0; s < PaletteSlotCount; ++s) QVERIFY(c.paletteItemClick(s));
        QCOMPARE(c.partCount(), 43);
        QCOMPARE(c.partListEntryCount(), 86);
        for (int s = 0; s < PaletteSlotCount; ++s) {
            Part *p = c.partAt(s);
            const PaletteItem &item = PaletteItems[s];
            const PartClassInfo &info = classInfo(item.cls);
            QCOMPARE(p->kind, item.cls);
            QCOMPARE(p->Name, std::string(item.name));
            QCOMPARE(c.slot(s), p);
            QCOMPARE(p->Body->BoundsRect(), Rect(0, 0, info.width, info.height));
            QCOMPARE(p->pinCount(), int(info.pins.size()));
            QCOMPARE(c.partOfBody(p->Body), p);
            for (int i = 0; i < p->pinCount(); ++i) {
                const CanvasObject *pin = p->Pins[i];
                QVERIFY(!pin->Visible());
                QCOMPARE(Point(pin->Left(), pin->Top()), Point(info.pins[i].x, info.pins[i].y));
                QCOMPARE(pin->Width(), 0);
                QCOMPARE(pin->Record->Index, i);
                QCOMPARE(pin->Record->Owner, p);
                QCOMPARE(pin->Record->OwnerCode, quint8(item.cls));
                QCOMPARE(c.findPartPin(pin), std::make_pair(s, i));
                QVERIFY(p->Body->HasDescendant(pin));
            }
        }
        QVERIFY(!c.paletteItemClick(0)); // a filled slot does nothing
        QCOMPARE(c.partCount(), 43);
        c.removeAll();
        QCOMPARE(c.canvas().ObjectCount(), 0);
        QCOMPARE(c.canvas().ConnectionCount(), 0);
    }

    void mcuPinsFollowThePackage() {
        Circuit c;
        auto *mcu = place(c, "单片机MCU");
        QCOMPARE(Point(mcu->Pins[13]->Left(), mcu->Pins[13]->Top()), Point(43, 25 + 16 * 13));
        QCOMPARE(Point(mcu->Pins[14]->Left(), mcu->Pins[14]->Top()), Point(161, 25 + 16 * 13));
        QCOMPARE(Point(mcu->Pins[27]->Left(), mcu->Pins[27]->Top()), Point(161, 25));
        // All listeners: a net of MCU pins alone is undriven.
        c.canvas().NewConnection(mcu->Pins[1], mcu->Pins[2], 0, 0);
        QCOMPARE(c.ReadNetLevel(mcu->Pins[1]), -1);
    }

    void pushButtonsDriveByKind() {
        Circuit c;
        auto *s1 = placeAs<PushButton>(c, "常开按钮S1");
        auto *s2 = placeAs<PushButton>(c, "常闭按钮S2");
        QCOMPARE(c.ReadNetLevel(s1->Pins[0]), 1);
        QCOMPARE(c.ReadNetLevel(s2->Pins[0]), 0); // from creation, without a click
        QCOMPARE(s2->Closed, quint8(1));
        c.setButtonPressed(s2, true);
        QCOMPARE(c.ReadNetLevel(s2->Pins[0]), 1);
        c.setButtonPressed(s2, false);
        QCOMPARE(c.ReadNetLevel(s2->Pins[0]), 0);
        c.setButtonPressed(s1, true);
        QCOMPARE(c.ReadNetLevel(s1->Pins[0]), 0);
        QCOMPARE(s1->Closed, quint8(1));
    }

    void potentiometerStructure() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        QVERIFY(r->Knob->IsActiveKnob());
        QCOMPARE(r->Knob->KnobTrack, r->Track);
        QCOMPARE(r->Knob->KnobParent, r->Body);
        QVERIFY(!r->Track->Visible());
        QVERIFY(r->Track->BelowObjects());
        QCOMPARE(r->Track->DrawnPoints(), (std::vector<Point>{{47, 122}, {47, 44}}));
        QCOMPARE(r->Knob->BoundsRect(), Rect(34, 114, 27, 17));
        QCOMPARE(r->Body->ChildCount(), 4);
        // The wiper follows the knob only when told to (as the painter does).
        r->Knob->KnobValue = 1.0;
        QCOMPARE(c.ReadNetLevel(r->Wiper()), 0);
        c.updateWiperFromKnob(r);
        QCOMPARE(c.ReadNetLevel(r->Wiper()), 1);
        c.setKnobValue(r, 0.5);
        QCOMPARE(c.ReadNetLevel(r->Wiper()), 1);
        c.setKnobValue(r, 0.49);
        QCOMPARE(c.ReadNetLevel(r->Wiper()), 0);
    }

    void deletingPartRemovesWiresAndFreesSlot() {
        Circuit c;
        auto *k1 = place(c, "开关K1");
        auto *vcc = place(c, "电源正VCC");
        wire(c, vcc, 0, k1, 0);
        c.deletePart(k1);
        QCOMPARE(c.canvas().ConnectionCount(), 0);
        QCOMPARE(vcc->Pins[0]->JoinedObjectCount(), 0);
        QCOMPARE(c.slot(slotOf("开关K1")), nullptr);
        auto *again = place(c, "开关K1");
        QCOMPARE(again->Name, std::string("K1"));
        QCOMPARE(c.indexOfPart(again), 1);
    }

    void movingBodyMovesPinsAndWires() {
        Circuit c;
        auto *vcc = place(c, "电源正VCC");
        auto *led = place(c, "发光二极管LED3");
        auto *w = wire(c, vcc, 0, led, 0);
        c.movePartTo(led->Body, 200, 100);
        QCOMPARE(led->Body->BoundsRect().topLeft(), Point(200, 100));
        QCOMPARE(w->DrawnPoints().back(), Point(200 + 24, 100 + 8));
        auto *pot = placeAs<Potentiometer>(c, "可调电阻R");
        c.movePartTo(pot->Body, 10, 20);
        QCOMPARE(pot->Track->DrawnPoints(), (std::vector<Point>{{57, 142}, {57, 64}}));
        QCOMPARE(pot->Knob->BoundsRect().topLeft(), Point(44, 134));
    }

    void documentTypeCodes() {
        PartClass cls;
        QVERIFY(classOfDocType(14, &cls));
        QCOMPARE(cls, PartClass::LedBar);
        QVERIFY(classOfDocType(19, &cls));
        QCOMPARE(cls, PartClass::AudioAnalyser);
        QVERIFY(!classOfDocType(0, &cls));
        QVERIFY(!classOfDocType(29, &cls));
        QCOMPARE(paletteSlotOf(PartClass::PushButton, 2), slotOf("常闭按钮S2"));
    }
};

QTEST_APPLESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
