// The core's own geometry and text helpers answer as the toolkit's types did,
// case by case, so nothing that hit, repainted or counted before moves.
#include "base/geometry.h"
#include "base/text.h"

#include <QRandomGenerator>
#include <QRect>
#include <QString>
#include <QtTest>

// The toolkit types serve as the reference: most checks compute a result with both and compare, so
// the expected values need no upkeep here.
class BaseTypesTest : public QObject {
    Q_OBJECT
private slots:
    void rectanglesAnswerAsBefore();
    void pointsRoundAsBefore();
    void textCountsCharacters_data();
    void textCountsCharacters();
    void trimmingMatchesTheOldText_data();
    void trimmingMatchesTheOldText();
    void splitAndJoin();
};

// Copies width and height, not right and bottom, because QRect's right() is left + width - 1 and
// would give a size one too small.
static Rect toCore(const QRect &r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

void BaseTypesTest::rectanglesAnswerAsBefore() {
    // Small coordinates and sizes from -3 to 3 reach every degenerate case:
    // null, zero-width, negative and ordinary rectangles against each other.
    QRandomGenerator rng(27);
    // The upper bound is exclusive, so values run from -4 to 4. The fixed seed makes a failing
    // case come back on the next run.
    const auto r = [&] { return rng.bounded(-4, 5); };
    for (int i = 0; i < 20000; ++i) {
        const QRect a(r(), r(), r(), r()), b(r(), r(), r(), r());
        const Rect ca = toCore(a), cb = toCore(b);
        const QPoint p(r(), r());
        // Compares position and size exactly, so empty or negative results must agree in their
        // numbers too, not just in being empty.
        const auto same = [&](const QRect &q, const Rect &c) {
            return q.left() == c.left() && q.top() == c.top() && q.width() == c.width() &&
                   q.height() == c.height();
        };
        QVERIFY2(same(a.united(b), ca.united(cb)), "united");
        QVERIFY2(same(a.intersected(b), ca.intersected(cb)), "intersected");
        QVERIFY2(same(a.normalized(), ca.normalized()), "normalized");
        QVERIFY2(same(a.adjusted(1, -2, 3, -1), ca.adjusted(1, -2, 3, -1)), "adjusted");
        QCOMPARE(ca.intersects(cb), a.intersects(b));
        QCOMPARE(ca.contains(Point(p.x(), p.y())), a.contains(p));
        QCOMPARE(ca.contains(cb), a.contains(b));
        QCOMPARE(ca.isNull(), a.isNull());
        QCOMPARE(ca.isEmpty(), a.isEmpty());
        QCOMPARE(ca.isValid(), a.isValid());
        QCOMPARE(ca.right(), a.right());
        QCOMPARE(ca.bottom(), a.bottom());
        QCOMPARE(ca.center().x(), a.center().x());
        QCOMPARE(ca.center().y(), a.center().y());
    }
}

// Halves on both sides of zero are where rounding rules differ. Passing v and -v puts each value
// through with both signs.
void BaseTypesTest::pointsRoundAsBefore() {
    for (double v : {-2.5, -1.5, -0.5, -0.49, 0.0, 0.49, 0.5, 1.5, 2.5, 1e6 + 0.5}) {
        const QPointF q(v, -v);
        const PointF c(v, -v);
        QCOMPARE(c.toPoint().x(), q.toPoint().x());
        QCOMPARE(c.toPoint().y(), q.toPoint().y());
    }
}

void BaseTypesTest::textCountsCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("10 PRINT A");
    QTest::newRow("chinese") << QStringLiteral("开始 第 3 行");
    QTest::newRow("full-width") << QStringLiteral("１０　ＬＥＴ");
    QTest::newRow("empty") << QString();
}

// QString::size counts UTF-16 units, which equals the number of characters as long as the rows use
// none above U+FFFF. Such a character would count as two and fail here.
void BaseTypesTest::textCountsCharacters() {
    QFETCH(QString, text);
    const std::string utf8 = text.toStdString();
    QCOMPARE(utf8Length(utf8), std::size_t(text.size()));
    QCOMPARE(toUtf32(utf8).size(), std::size_t(text.size()));
    QCOMPARE(toUtf8(toUtf32(utf8)), utf8);
    QVERIFY(isValidUtf8(utf8));
    // A byte no sequence starts with is one character, never skipped silently.
    QCOMPARE(utf8Length(utf8 + "\xff"), std::size_t(text.size() + 1));
    QVERIFY(!isValidUtf8(utf8 + "\xff"));
}

// The ideographic and no-break spaces take several bytes in UTF-8, so trimming has to work on
// characters, not bytes.
void BaseTypesTest::trimmingMatchesTheOldText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks") << QStringLiteral("  10 END \t\r\n");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000开始\u3000");
    QTest::newRow("no-break space") << QStringLiteral("\u00a0A\u00a0");
    QTest::newRow("only spaces") << QStringLiteral(" \u3000 ");
    QTest::newRow("inner kept") << QStringLiteral("A  B");
}

void BaseTypesTest::trimmingMatchesTheOldText() {
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(trimmed(text.toStdString())), text.trimmed());
}

// Three separators give four parts. Empty parts are kept, the one after the last comma included,
// and so joining restores the input.
void BaseTypesTest::splitAndJoin() {
    const std::vector<std::string> parts = splitString("a,,b,", ',');
    QCOMPARE(parts.size(), std::size_t(4));
    QCOMPARE(parts[3], std::string());
    QCOMPARE(joinStrings(parts, ","), std::string("a,,b,"));
    // The three bytes above 0x7F form one character and must pass through unchanged.
    QCOMPARE(toUpperAscii("let a=\xe5\xbc\x80"), std::string("LET A=\xe5\xbc\x80"));
}

QTEST_GUILESS_MAIN(BaseTypesTest)
#include "tst_base_types.moc"
