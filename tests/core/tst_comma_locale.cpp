// Texts a student reads keep a decimal point when the user's locale writes
// numbers with a comma. A Qt application takes LC_NUMERIC from the
// environment, so the test switches the C locale as well as Qt's default.

#include "behaviour_rig.h"
#include "circuit/behaviour_steps.h"
#include "core_printers.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Tries the installed comma locales; without any, compiles one into a
// temporary folder (glibc reads LOCPATH at every setlocale). A single-byte
// character map compiles several times faster than UTF-8, and only the
// number format matters here.
bool setCommaLocale(std::unique_ptr<QTemporaryDir> &compiled) {
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    compiled = std::make_unique<QTemporaryDir>();
    if (!compiled->isValid()) return false;
    const QString out = compiled->filePath(QStringLiteral("de_DE.ISO-8859-1"));
    QProcess p;
    p.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                          QStringLiteral("-f"), QStringLiteral("ISO-8859-1"), out});
    if (!p.waitForFinished(30000) || !QFileInfo::exists(out)) return false;
    qputenv("LOCPATH", QFile::encodeName(compiled->path()));
    return std::setlocale(LC_NUMERIC, "de_DE.ISO-8859-1") != nullptr;
}
} // namespace

class TestCommaLocale : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_compiled;

private Q_SLOTS:
    void initTestCase() {
        if (!setCommaLocale(m_compiled))
            QSKIP("no comma locale can be set on this machine (Debian package locales)");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The fault only shows where printf really writes a comma.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 2.5);
        QCOMPARE(QByteArray(probe), QByteArray("2,5"));
    }
    void cleanupTestCase() {
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(QLocale::c());
    }

    void voltmeterText_data() {
        QTest::addColumn<double>("volts");
        QTest::addColumn<QString>("text");
        QTest::newRow("DAC step") << 2.5098039215686274 << "2.50980";
        QTest::newRow("negative") << -0.125 << "-0.12500";
        QTest::newRow("large goes scientific") << 2.5e15 << "2.50000000000000E+15";
        QTest::newRow("infinite") << 1.0 / 0.0 << "INF";
        QTest::newRow("minus infinite") << -1.0 / 0.0 << "-INF";
        QTest::newRow("not a number") << std::nan("") << "NAN";
        // The stored double decides a half: 0.000005 lies just above it,
        // 2.000005 just below, and a tiny negative keeps its sign.
        QTest::newRow("half above rounds up") << 0.000005 << "0.00001";
        QTest::newRow("half below rounds down") << 2.000005 << "2.00000";
        QTest::newRow("tiny negative") << -0.000001 << "-0.00000";
        QTest::newRow("last fixed") << 999999999999999.9 << "999999999999999.87500";
    }
    void voltmeterText() {
        QFETCH(double, volts);
        QFETCH(QString, text);
        char buf[48];
        const int n = formatVoltmeterText(volts, buf, sizeof buf);
        QCOMPARE(QString::fromLatin1(buf), text);
        QCOMPARE(n, int(std::strlen(buf)));
    }

    // The whole path a student sees: a DAC driven to 0x80 and an open probe.
    void voltmeterOnCircuit() {
        Rig r;
        auto *driven = static_cast<Voltmeter *>(r.add("电压表"));
        Part *dac = r.add("DAC数模转换器");
        for (int i = 0; i < 8; ++i) {
            r.connect(PD[i], dac, i);
            r.set(PD[i], i == 7 ? '1' : '0');
        }
        r.join(dac, 8, driven, 0);
        r.tick(3);
        QCOMPARE(driven->reading, std::string("2.50980"));
        Rig open;
        auto *idle = static_cast<Voltmeter *>(open.add("电压表"));
        open.tick(3);
        QCOMPARE(idle->reading, std::string("0.00000"));
    }
};

QTEST_GUILESS_MAIN(TestCommaLocale)
#include "tst_comma_locale.moc"
