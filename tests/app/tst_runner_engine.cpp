// The runner's engine without Qt, checked against the Qt classes the desktop
// runner used before: its JSON must print byte for byte as QJsonDocument
// printed it, and its command line must read times and lengths as before.
#include "base/text.h"
#include "core_printers.h"
#include "report_json.h"
#include "runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {
// The same document built twice, once in each tree.
struct Twin {
    JsonValue own;
    QJsonValue qt;
};

// Draws random values and builds each in both trees at once. Everything comes from one seeded
// generator, so a failing document number can be reproduced by running again; adding or removing a
// draw changes all that follows it.
class DocumentMaker {
public:
    explicit DocumentMaker(std::uint64_t seed) : m_rng(seed) {}

    // Keys can repeat or be empty; a repeated key overwrites the earlier value in both trees.
    // QJsonObject keeps its keys sorted, so the own tree must print them in that order too,
    // however they were inserted.
    Twin object(int depth) {
        Twin t{JsonValue::object(), QJsonValue()};
        QJsonObject o;
        // pick(7) gives 0 to 6 members. Objects and arrays at depth 4 get none, which ends the
        // recursion through value().
        const int n = depth > 3 ? 0 : pick(7); // empties at every level
        for (int i = 0; i < n; ++i) {
            const auto [key, qtKey] = text(true);
            Twin v = value(depth + 1);
            t.own[key] = v.own;
            o[qtKey] = v.qt;
        }
        t.qt = o;
        return t;
    }

    Twin array(int depth) {
        Twin t{JsonValue::array(), QJsonValue()};
        QJsonArray a;
        const int n = depth > 3 ? 0 : pick(7);
        for (int i = 0; i < n; ++i) {
            Twin v = value(depth + 1);
            t.own.append(v.own);
            a.append(v.qt);
        }
        t.qt = a;
        return t;
    }

    // The depth is that of the value itself, already raised by the container. Of nine equal
    // chances, two go to containers, two to doubles and two to text.
    Twin value(int depth) {
        switch (pick(9)) {
        case 0: return object(depth);
        case 1: return array(depth);
        case 2: return {JsonValue(), QJsonValue(QJsonValue::Null)};
        case 3: {
            const bool b = pick(2) == 1;
            return {JsonValue(b), QJsonValue(b)};
        }
        case 4: {
            const int i = integer();
            return {JsonValue(i), QJsonValue(i)};
        }
        case 5:
        case 6: {
            const double d = number();
            return {JsonValue(d), QJsonValue(d)};
        }
        default: {
            const auto [s, qtString] = text(false);
            return {JsonValue(s), QJsonValue(qtString)};
        }
        }
    }

    // Doubles of every magnitude and kind the report carries: any bit pattern,
    // floats widened as the trace points are, whole numbers, small fractions,
    // signed zeros, powers of ten around the point where the exponent form wins.
    double number() {
        const std::uint64_t bits = m_rng();
        double d = 0.0;
        switch (pick(8)) {
        // Any bit pattern includes NaN and the infinities, which JSON cannot express and Qt prints
        // as null.
        case 0: std::memcpy(&d, &bits, sizeof d); break;
        case 1: {
            float f = 0.0f;
            const auto b32 = std::uint32_t(bits);
            std::memcpy(&f, &b32, sizeof f);
            d = double(f);
            break;
        }
        // Shifting by 0 to 62 spreads the whole numbers over every size: unshifted they go beyond
        // 2^53, where doubles skip integers, and shifted by 62 they lie between -2 and 1.
        case 2: d = double(std::int64_t(bits) >> pick(63)); break;
        // From -1000000 to 1000000, over a power of two up to 2^19, so the fraction is exact in
        // binary. The cast comes before the subtraction, which would wrap around in unsigned
        // arithmetic.
        case 3: d = double(std::int64_t(bits % 2000001) - 1000000) / double(1 << pick(20)); break;
        case 4:
            // Exponents run from -25 to 24. The last factor can be 0, which with the minus sign
            // gives another negative zero.
            d = (pick(2) ? -1.0 : 1.0) * std::pow(10.0, pick(50) - 25) * double(pick(1000));
            break;
        case 5: d = pick(2) ? 0.0 : -0.0; break;
        // Thousandths passed through float: 0.1 comes back as 0.10000000149011612, and all those
        // digits have to be printed.
        case 6: d = double(float(double(bits % 100000) / 1000.0)); break;
        default: d = double(pick(3)) * 1e-3 * double(bits % 5000); break;
        }
        return d;
    }

    // Half of the draws are the two extremes. The rest are shifted by 0 to 30 bits, so that short
    // numbers of both signs occur as well.
    int integer() {
        switch (pick(4)) {
        case 0: return std::numeric_limits<int>::min();
        case 1: return std::numeric_limits<int>::max();
        default: return int(std::uint32_t(m_rng())) >> pick(31);
        }
    }

    // Text with quotes, backslashes, every control character, DEL, Chinese,
    // full-width forms and characters beyond the basic plane. keys stay in
    // ASCII and Chinese, as the report's keys are ASCII. Both texts are built
    // from the code points, so that no decoder's handling of a byte order mark
    // stands between them.
    std::pair<std::string, QString> text(bool key) {
        static const char32_t pool[] = {U'"',   U'\\',  U'/',    0x7F,    U'é',      U'开', U'始',
                                        0xFF0C, 0x3000, 0x1F600, 0x20000, U'\u2028', 0xFEFF};
        std::u32string s;
        // Up to 8 characters; 0 gives the empty text or key.
        const int n = pick(9);
        for (int i = 0; i < n; ++i) {
            // Keys draw only 0 or 1, and so consist of small letters and 键; the pool and the
            // control characters are left to values.
            const int kind = pick(key ? 2 : 4);
            if (kind == 0)
                s += char32_t(U'a' + pick(26));
            else if (kind == 1)
                s += key ? U'键' : char32_t(pick(0x20));
            else if (kind == 2)
                s += pool[pick(int(std::size(pool)))];
            else
                s += char32_t(0x20 + pick(0x5F));
        }
        QString q;
        for (const char32_t c : s) {
            // A QString holds UTF-16, so a character above U+FFFF needs two units: U+1F600 becomes
            // D83D DE00.
            if (!QChar::requiresSurrogates(c)) {
                q += QChar(char16_t(c));
                continue;
            }
            q += QChar(QChar::highSurrogate(c));
            q += QChar(QChar::lowSurrogate(c));
        }
        // The own text goes through the engine's toUtf8, so a mistake there shows up as a
        // difference too.
        return {toUtf8(s), q};
    }

private:
    // A number from 0 to n - 1; n must be above 0. The slight unevenness of the remainder does not
    // matter here.
    int pick(int n) { return int(m_rng() % std::uint64_t(n)); }
    std::mt19937_64 m_rng;
};

// Puts a circuit name in front, so that a test gives only the option it is about. The error text
// is dropped: callers look at ok, and at the options only when it is true.
RunnerOptions parsed(const std::vector<std::string> &extra, bool *ok) {
    std::vector<std::string> args{"c.dps"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunnerOptions o;
    std::string error;
    *ok = parseRunnerArguments(args, &o, &error);
    return o;
}
} // namespace

// The expected texts and times are mostly computed by Qt during the test, not written down, so
// they follow the Qt it is built with.
class TestRunnerEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportPrintsAsQtPrinted() {
        DocumentMaker maker(20261216);
        for (int i = 0; i < 4000; ++i) {
            const Twin doc = maker.object(0);
            // Indented output, so line breaks, indentation and the form of empty containers are
            // compared as well as the values.
            const std::string expected =
                QJsonDocument(doc.qt.toObject()).toJson(QJsonDocument::Indented).toStdString();
            const std::string own = doc.own.toJson();
            if (own == expected) continue;
            // The first difference with some text before it.
            std::size_t at = 0;
            while (at < own.size() && at < expected.size() && own[at] == expected[at]) ++at;
            // Shows 160 bytes around the difference: one at byte 200 shows 120 to 279, one at byte
            // 10 starts at 0. The start never passes the end of the shorter text, so substr cannot
            // throw.
            const std::size_t from = at > 80 ? at - 80 : 0;
            QFAIL(qPrintable(QStringLiteral("document %1 differs at byte %2:\n%3\nexpected:\n%4")
                                 .arg(i)
                                 .arg(at)
                                 .arg(QString::fromStdString(own.substr(from, 160)),
                                      QString::fromStdString(expected.substr(from, 160)))));
        }
    }

    void numbersPrintAsQtPrinted() {
        DocumentMaker maker(7);
        // Values worth checking on every run: both zeros, sizes where the exponent form may begin,
        // the smallest and the largest double, and the two kinds that are not numbers in JSON.
        std::vector<double> values{0.0,          -0.0,
                                   1.0,          -1.0,
                                   1e-4,         1e-5,
                                   1e5,          1e15,
                                   1e16,         1e17,
                                   1e21,         0.1,
                                   1.0 / 3,      123456789012.0,
                                   5e-324,       1.7976931348623157e308,
                                   std::nan(""), std::numeric_limits<double>::infinity()};
        for (int i = 0; i < 200000; ++i) values.push_back(maker.number());
        for (const double d : values) {
            // A document holds an array or an object, not a bare number, so the number is wrapped
            // and the brackets are cut off again: "[0.1]" has 5 bytes, and the 3 from byte 1 are
            // "0.1".
            QJsonArray a;
            a.append(d);
            const QByteArray qt = QJsonDocument(a).toJson(QJsonDocument::Compact);
            const std::string expected = qt.mid(1, qt.size() - 2).toStdString();
            if (jsonNumber(d) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 printed as %2, expected %3")
                                     .arg(d, 0, 'g', 17)
                                     .arg(QString::fromStdString(jsonNumber(d)),
                                          QString::fromStdString(expected))));
        }
    }

    void timeOfDayReadsAsBefore_data() {
        QTest::addColumn<QString>("text");
        for (const char *t :
             {"12:00",      "0:00",    "7:05",   "07:05", "23:59:59",  "24:00",    "12:60",
              "12:5",       "12:05:6", "123:00", "-1:00", "+1:00",     " 7:00",    "7:00 ",
              "7:00:00:00", "7",       "",       "a:bc",  "１２:００", "12:00:60", "9:59:59"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    // Refusals have to agree as well as times, so each row serves as a valid or an invalid case as
    // Qt decides.
    void timeOfDayReadsAsBefore() {
        QFETCH(QString, text);
        // Seconds are optional: "7:05" fails the first form and passes the second, giving 25500
        // seconds.
        QTime before = QTime::fromString(text, QStringLiteral("H:mm:ss"));
        if (!before.isValid()) before = QTime::fromString(text, QStringLiteral("H:mm"));
        bool ok = false;
        const RunnerOptions o = parsed({"--time", text.toStdString()}, &ok);
        QCOMPARE(ok, before.isValid());
        // QTime counts milliseconds, the option whole seconds: 23:59:59 is 86399.
        if (ok) QCOMPARE(o.timeOfDay, before.msecsSinceStartOfDay() / 1000);
    }

    // Lengths of a tick read the same under any locale; "nan" is refused,
    // where before it slipped past the range check and ran a meaningless run.
    void tickLengths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Rows that are refused carry 0.0 here, which is not compared.
        QTest::addColumn<double>("seconds");
        QTest::newRow("default form") << "0.001" << true << 0.001;
        QTest::newRow("exponent") << "1e-3" << true << 0.001;
        QTest::newRow("no leading digit") << ".5" << true << 0.5;
        QTest::newRow("no trailing digit") << "2." << true << 2.0;
        QTest::newRow("signed") << "+0.25" << true << 0.25;
        QTest::newRow("blanks around") << " 0.5 " << true << 0.5;
        // The upper limit itself is accepted, while the lower one, 0, is not.
        QTest::newRow("ten") << "10" << true << 10.0;
        QTest::newRow("above ten") << "10.5" << false << 0.0;
        QTest::newRow("zero") << "0" << false << 0.0;
        QTest::newRow("negative") << "-1" << false << 0.0;
        QTest::newRow("decimal comma") << "0,5" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        // strtod would read this as 1, so the refusal shows that only decimal forms count.
        QTest::newRow("hex") << "0x1" << false << 0.0;
        QTest::newRow("unit") << "1ms" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void tickLengths() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, seconds);
        bool ok = false;
        const RunnerOptions o = parsed({"--dt", text.toStdString()}, &ok);
        QCOMPARE(ok, accepted);
        // QCOMPARE allows doubles a tiny relative difference, so this checks the value and not its
        // last bit.
        if (ok) QCOMPARE(o.deltaTime, seconds);
    }
};

QTEST_MAIN(TestRunnerEngine)
#include "tst_runner_engine.moc"
