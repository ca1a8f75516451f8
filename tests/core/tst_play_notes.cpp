#include "base/text.h"
#include "basic/play_notes.h"
#include "core_printers.h"
#include "qt_core_types.h"

#include <QTest>

class TestPlayNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyOffset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three notes") << "1A3A5C" << 0 << "C4;120,120;E4;120,120;G4;144";
        QTest::newRow("key offset 2") << "1A3A5C" << 2 << "E4;120,120;G4;120,120;B4;144";
        QTest::newRow("top entry") << "F7" << 7 << "C7;84";
        QTest::newRow("rest") << "0A" << 0 << "I0;120";
        QTest::newRow("rest between notes") << "1A0A1A" << 0 << "C4;120,120;I0;120,120;C4;120";
        QTest::newRow("lower-case hex") << "f1" << 0 << "C6;12";
        // Non-hex characters count as 0: a rest as the note, 0 as the duration,
        // and the next note then starts at once.
        QTest::newRow("non-hex") << "ZZ1A" << 0 << "I0;0,0;C4;120";
        QTest::newRow("odd tail ignored") << "1A3" << 0 << "C4;120";
        QTest::newRow("empty") << "" << 0 << "";
    }
    void playString() {
        QFETCH(QString, text);
        QFETCH(int, keyOffset);
        QFETCH(QString, expected);
        const std::u32string notes = toUtf32(stdText(text));
        QCOMPARE(playNotes(notes, int(notes.size() / 2), keyOffset), stdText(expected));
    }

    void outOfRangeArgumentsStayInTheTable() {
        // n beyond the text and offsets KEY never produces must not index
        // outside the note table.
        QCOMPARE(playNotes(U"F1", 5, 30), std::string("C7;12"));
        QCOMPARE(playNotes(U"11", 1, -9), std::string("C4;12"));
    }
};

QTEST_APPLESS_MAIN(TestPlayNotes)
#include "tst_play_notes.moc"
