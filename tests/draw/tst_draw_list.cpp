// The drawing lists as a browser reads them: the encoded words, the string
// table, lists joined together, and part pictures kept until their part
// changes.
#include "circuit_fixture.h"
#include "draw/draw_list.h"
#include "draw/part_drawing.h"

#include <QTest>

#include <cstring>

namespace {

// Every text is as wide as its bytes and one line is 10 high.
class FixedMetrics final : public draw::TextMetrics {
public:
    int height(const draw::Font &) const override { return 10; }
    int advance(const draw::Font &, std::string_view text) const override {
        return int(text.size());
    }
};

std::uint32_t word(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

std::vector<std::uint32_t> words(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return {std::uint32_t(b), std::uint32_t(b >> 32)};
}

} // namespace

class TestDrawList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodedWordsAsDocumented() {
        draw::DrawList l;
        l.setPen(draw::Pen{0x80FF0000, 2.5f, draw::PenStyle::Dash, draw::PenCap::Flat,
                           draw::PenJoin::Miter, true});
        l.translate(0.5, -3);
        l.drawPolygon(std::vector<draw::IPoint>{{1, 2}, {3, 4}, {-5, 6}}.data(), 3);
        l.drawText(draw::IRect{1, 2, 30, 40}, draw::AlignCenter, "汉字ab");
        l.drawPicture("BMP_05emf", draw::FRect{46, 5, 113, 250});
        std::vector<std::uint32_t> want = {0x4C575244, 1, 0, 2};
        const std::vector<std::uint32_t> cmds1 = {3, 0x80FF0000, word(2.5f), 2, 0, 0, 1, 10};
        want.insert(want.end(), cmds1.begin(), cmds1.end());
        for (double v : {0.5, -3.0})
            for (std::uint32_t w : words(v)) want.push_back(w);
        const std::vector<std::uint32_t> cmds2 = {
            23, 3,  1,    2, 3,  4, std::uint32_t(-5), 6,       30,        1,        2,
            30, 40, 0x84, 0, 40, 1, word(46),          word(5), word(113), word(250)};
        want.insert(want.end(), cmds2.begin(), cmds2.end());
        want[2] = std::uint32_t(want.size() - 4);
        // "汉字ab" is 8 bytes of UTF-8 (E6 B1 89 E5 AD 97 61 62), two whole
        // words; "BMP_05emf" is 9 bytes, padded with zeros to three words.
        const std::vector<std::uint32_t> strings = {8,           0xE589B1E6u, 0x626197ADu, 9,
                                                    0x5F504D42u, 0x6D653530u, 0x00000066u};
        want.insert(want.end(), strings.begin(), strings.end());
        QCOMPARE(l.encode(), want);
    }

    void appendedListsKeepTheirStrings() {
        draw::DrawList a, b;
        a.drawText(1, 2, "first");
        b.fillRect(0, 0, 5, 5, 0xFF000000);
        b.drawText(3, 4, "second");
        b.drawPicture("BMP_00emf", draw::FRect{});
        a.append(b);
        QCOMPARE(int(a.strings().size()), 3);
        const std::vector<std::int32_t> &w = a.words();
        // TextAt 1 2 s0 | FillRect ... | TextAt 3 4 s1 | Picture s2 ...
        QCOMPARE(w[3], 0);
        QCOMPARE(a.strings()[w[3 + 1 + 6 + 1 + 2]], std::string("second"));
        QCOMPARE(a.strings()[w[3 + 1 + 6 + 1 + 3 + 1]], std::string("BMP_00emf"));
    }

    // A part's list is built again only when something it shows changed, and
    // never because another part changed.
    void partPicturesRebuiltOnlyOnChange() {
        Circuit c;
        auto *led = placeAs<CathodeLed>(c, "发光二极管LED0");
        auto *lcd = placeAs<LcdModule>(c, "LCD1602");
        auto *pot = placeAs<Potentiometer>(c, "可调电阻R");
        const FixedMetrics m;
        draw::PartPictures pictures;
        auto all = [&] {
            for (const Part *p :
                 {static_cast<Part *>(led), static_cast<Part *>(lcd), static_cast<Part *>(pot)})
                pictures.of(*p, m);
        };
        all();
        QCOMPARE(pictures.builds(), 3L);
        all();
        QCOMPARE(pictures.builds(), 3L);
        led->lit = 1;
        all();
        QCOMPARE(pictures.builds(), 4L);
        lcd->controller.dots[5] = 1 - lcd->controller.dots[5];
        all();
        QCOMPARE(pictures.builds(), 5L);
        pot->knob->setTop(pot->knob->top() + 10);
        all();
        QCOMPARE(pictures.builds(), 6L);
        led->name = "LED9";
        all();
        QCOMPARE(pictures.builds(), 7L);
        // The same state drawn afresh gives the same list.
        draw::DrawList fresh;
        draw::drawPart(fresh, *led, m);
        QCOMPARE(pictures.of(*led, m).words(), fresh.words());
        QCOMPARE(pictures.of(*led, m).strings(), fresh.strings());
    }
};

QTEST_MAIN(TestDrawList)
#include "tst_draw_list.moc"
