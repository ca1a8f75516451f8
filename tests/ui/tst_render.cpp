// Part drawings probed at the pixels where a student would look: lens
// colours, lit segments, LCD dots, key and contact positions, and the
// potentiometer's wiper taking the knob's value when its body is painted.
#include "circuit_fixture.h"
#include "draw/part_drawing.h"
#include "qt_core_types.h"
#include "render/part_painter.h"
#include "render/pictures.h"
#include "render/render_style.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// Every part is drawn away from the image's corner so that offsets by the
// body's rectangle are exercised too.
const QPoint At(30, 20);

QImage blank() {
    QImage img(500, 300, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

QImage drawn(Circuit &c, Part *part) {
    c.movePartTo(part->body, At.x(), At.y());
    QImage img = blank();
    QPainter p(&img);
    paintPartBody(p, c, part->body, qtRect(part->body->boundsRect()));
    return img;
}

QRgb px(const QImage &img, int x, int y) {
    return img.pixel(At.x() + x, At.y() + y) | 0xFF000000;
}

// An ARGB colour laid over white, as the lens is.
QRgb overWhite(QRgb argb) {
    const double a = qAlpha(argb) / 255.0;
    auto ch = [a](int v) { return int(std::lround(v * a + 255 * (1 - a))); };
    return qRgb(ch(qRed(argb)), ch(qGreen(argb)), ch(qBlue(argb)));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

QString hex(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

#define QCOMPARE_RGB(actual, expected)                                                             \
    QVERIFY2(near(actual, expected),                                                               \
             qPrintable(QStringLiteral("%1 != %2").arg(hex(actual), hex(expected))))

constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb DarkRed = qRgb(128, 0, 0);

} // namespace

class TestRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPictureIsEmbedded() {
        for (int i = 0; i < render::PictureCount; ++i) QCOMPARE(render::hasPicture(i), i != 2);
    }

    void songFaceMapsToAnInstalledSongFont() {
        for (const char *family : {"宋体", "SimSun"}) {
            render::installFontSubstitutions();
            const QFontInfo info(QFont(QString::fromUtf8(family), 9));
            QVERIFY2(info.family() == QLatin1String("AR PL UMing CN") ||
                         info.family() == QLatin1String("Noto Serif CJK SC"),
                     qPrintable(info.family()));
        }
        QCOMPARE(render::songFont(12, true).pointSize(), 12);
        QVERIFY(render::songFont(12, true).bold());
    }

    void ledLens_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("lensTop");
        QTest::newRow("to VCC lit") << "发光二极管LED0" << true << 68;
        QTest::newRow("to VCC dark") << "发光二极管LED0" << false << 68;
        QTest::newRow("to GND lit") << "发光二极管LED3" << true << 62;
        QTest::newRow("to GND dark") << "发光二极管LED3" << false << 62;
    }
    void ledLens() {
        QFETCH(QString, caption);
        QFETCH(bool, lit);
        QFETCH(int, lensTop);
        Circuit c;
        Part *led = place(c, caption.toUtf8().constData());
        if (auto *a = partAs<CathodeLed>(led)) a->lit = lit;
        if (auto *b = partAs<AnodeLed>(led)) b->lit = lit;
        const QImage img = drawn(c, led);
        // Right of the diode's slanted edge, clear of lines and highlight.
        const QRgb expected = overWhite(lit ? 0xEBFF0000 : 0xB4A80000);
        QCOMPARE_RGB(px(img, 30, lensTop + 24), expected);
        // Outside the lens the canvas shows through.
        QCOMPARE_RGB(px(img, 2, lensTop + 2), qRgb(255, 255, 255));
    }

    void twoDigitSegments() {
        Circuit c;
        auto *d = placeAs<TwoDigitDisplay>(c, "2位数码管");
        d->segments[1] = 1; // left digit b
        d->segments[2] = 1; // left digit c
        const QImage img = drawn(c, d);
        const QPoint off(17, 20);
        // Middle of segment b's hexagon (48,7)..(54,39), and of c.
        QCOMPARE_RGB(px(img, off.x() + 50, off.y() + 23), Red);
        QCOMPARE_RGB(px(img, off.x() + 48, off.y() + 63), Red);
        // a, d, e, f, g and the decimal point stay dark red; so does the right digit.
        QCOMPARE_RGB(px(img, off.x() + 29, off.y() + 3), DarkRed);
        QCOMPARE_RGB(px(img, off.x() + 25, off.y() + 43), DarkRed);
        QCOMPARE_RGB(px(img, off.x() + 25, off.y() + 83), DarkRed);
        QCOMPARE_RGB(px(img, 75, 101), DarkRed);
        QCOMPARE_RGB(px(img, off.x() + 76 + 50, off.y() + 23), DarkRed);
    }

    void sixDigitsAllClearAreDarkNeverBlank() {
        Circuit c;
        auto *d = placeAs<SixDigitDisplay>(c, "6位数码管");
        const QImage img = drawn(c, d);
        for (int dg = 0; dg < 6; ++dg) {
            QCOMPARE_RGB(px(img, 17 + 61 * dg + 22, 20 + 3), DarkRed);  // a
            QCOMPARE_RGB(px(img, 17 + 61 * dg + 20, 20 + 34), DarkRed); // g
            QCOMPARE_RGB(px(img, 59 + 61 * dg + 4, 81 + 4), DarkRed);   // DP
        }
    }

    void lcdDots() {
        quint8 dots[draw::LcdDotBytes];
        std::fill(std::begin(dots), std::end(dots), quint8(0));
        dots[0] = 1;                                // cell 0, row 0, dot 0 on
        std::fill(dots + 40, dots + 80, quint8(2)); // cell 1: nothing shown
        dots[2 * 40 + 5] = 2;                       // cell 2 stops at row 1
        QImage img = blank();
        {
            QPainter p(&img);
            p.translate(At);
            render::paintLcdDots(p, dots);
        }
        const QRgb black = qRgb(0, 0, 0), pixel = qRgb(0, 220, 85), panel = qRgb(0, 255, 100);
        QCOMPARE_RGB(px(img, 17, 20), black);
        QCOMPARE_RGB(px(img, 18, 22), black);
        QCOMPARE_RGB(px(img, 20, 20), pixel); // dot 1 off
        QCOMPARE_RGB(px(img, 19, 20), panel); // the gap between dots
        QCOMPARE_RGB(px(img, 33, 20), panel); // cell 1 left undrawn
        QCOMPARE_RGB(px(img, 49, 20), pixel); // cell 2, row 0 drawn
        QCOMPARE_RGB(px(img, 49, 24), panel); // and nothing from row 1 on
        QCOMPARE_RGB(px(img, 17, 56), pixel); // second line, cell 16
    }

    void keypadBarDropsWhilePressed() {
        Circuit c;
        auto *k = placeAs<Keypad>(c, "4×4键盘");
        QImage img = drawn(c, k);
        QCOMPARE_RGB(px(img, 100, 40), Blue);
        QVERIFY(px(img, 100, 44) != Blue);
        c.setKeyPressed(k, 5, true); // column 1, row 1
        img = drawn(c, k);
        QCOMPARE_RGB(px(img, 100, 44), Blue);
        QVERIFY(px(img, 100, 40) != Blue);
        // Its neighbours stay up.
        QCOMPARE_RGB(px(img, 47, 40), Blue);
        QCOMPARE_RGB(px(img, 100, 14), Blue);
    }

    void pushButtonContact_data() {
        QTest::addColumn<bool>("normallyClosed");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("otherX");
        QTest::newRow("NO open") << false << false << 36 << 29;
        QTest::newRow("NO closed") << false << true << 29 << 36;
        QTest::newRow("NC closed") << true << true << 19 << 12;
        QTest::newRow("NC open") << true << false << 12 << 19;
    }
    void pushButtonContact() {
        QFETCH(bool, normallyClosed);
        QFETCH(bool, closed);
        QFETCH(int, x);
        QFETCH(int, otherX);
        Circuit c;
        auto *b = placeAs<PushButton>(c, normallyClosed ? "常闭按钮S2" : "常开按钮S1");
        QCOMPARE(bool(b->normallyClosed), normallyClosed);
        c.setButtonPressed(b, normallyClosed == closed ? false : true);
        QCOMPARE(bool(b->closed), closed);
        const QImage img = drawn(c, b);
        QCOMPARE_RGB(px(img, x, 80), Blue);
        QCOMPARE_RGB(px(img, x + 8, 88), Blue); // the arm
        QVERIFY(px(img, otherX, 80) != Blue);
    }

    void toggleBlade() {
        Circuit c;
        auto *s = placeAs<ToggleSwitch>(c, "开关K0");
        QImage img = drawn(c, s);
        QCOMPARE_RGB(px(img, 52, 12), Blue);
        QVERIFY(px(img, 52, 22) != Blue);
        c.setSwitchClosed(s, true);
        img = drawn(c, s);
        QCOMPARE_RGB(px(img, 52, 22), Blue);
        QVERIFY(px(img, 52, 12) != Blue);
    }

    void wiperFollowsKnobWhenBodyRepaints() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        c.movePartTo(r->body, At.x(), At.y());
        QCOMPARE(r->pin(0)->value, 0.0);
        // The knob at the top of its track, as a drag leaves it.
        r->knob->setTop(r->body->top() + 44 - r->knob->height() / 2);
        r->knob->knobValue = 1.0;
        QCOMPARE(r->pin(0)->value, 0.0);
        QImage img = drawn(c, r);
        QCOMPARE(r->pin(0)->value, 1.0);
        QCOMPARE_RGB(px(img, 40, 44), Blue); // arrow head at the top
        QCOMPARE_RGB(px(img, 63, 60), Blue); // the wiper's leg down to the pin
        QVERIFY(px(img, 40, 122) != Blue);
        // And back at the bottom.
        r->knob->setTop(r->body->top() + 122 - r->knob->height() / 2);
        r->knob->knobValue = 0.0;
        img = drawn(c, r);
        QCOMPARE(r->pin(0)->value, 0.0);
        QCOMPARE_RGB(px(img, 40, 122), Blue);
    }

    void onlyBodiesAreDrawn() {
        Circuit c;
        auto *r = placeAs<Potentiometer>(c, "可调电阻R");
        r->knob->knobValue = 1.0;
        QImage img = blank();
        {
            QPainter p(&img);
            for (CanvasObject *o : {r->knob, r->pins[0], r->lowerEnd})
                paintPartBody(p, c, o, QRect(0, 0, 72, 179));
            paintPartBody(p, c, nullptr, QRect(0, 0, 72, 179));
        }
        QCOMPARE(r->pin(0)->value, 0.0);
        QImage white = blank();
        QCOMPARE(img, white);
    }
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
