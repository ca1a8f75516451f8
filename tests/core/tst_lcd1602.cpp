// The LCD driven through its pins, as a program drives it: RS, R/W and E on
// port B, D0..D7 on port D, levels changed between ticks.

#include "behaviour_rig.h"
#include "qt_core_types.h"

#include <QFile>
#include <QTest>

namespace {
// The font holds one byte per dot, 0 or 1, row by row: 8 rows of 5 make 40 bytes, so 'A' (65)
// starts at byte 2600. The result is a copy.
QByteArray glyph(int code) {
    return QByteArray(reinterpret_cast<const char *>(&LcdBuiltinFont[code * LcdGlyphBytes]),
                      LcdGlyphBytes);
}
// Joins the rows into the same one-byte-per-dot form; any character but '1' counts as a dark dot.
QByteArray rowsToDots(const QStringList &rows) {
    QByteArray out;
    for (const QString &r : rows)
        for (QChar ch : r) out += char(ch == QLatin1Char('1'));
    return out;
}

// Module pins 0 to 2 are RS, R/W and E, and pins 3 to 10 are D0 to D7. ctl refers into the placed
// part and is initialised from lcd, so lcd must stay declared before it.
struct LcdRig : Rig {
    LcdModule *lcd;
    Lcd1602 &ctl;
    explicit LcdRig(bool lowDataLines = true)
        : lcd(static_cast<LcdModule *>(add("LCD1602"))), ctl(lcd->controller) {
        for (int i = 0; i < 3; ++i) connect(PB[i], lcd, i);
        // Without the low lines the loop starts at D4, which is module pin 7, and leaves pins 3 to
        // 6 open.
        for (int i = lowDataLines ? 0 : 4; i < 8; ++i) connect(PD[i], lcd, 3 + i);
        // Start from E low and let the module see it, so that the first write makes a full pulse.
        control(0, 0, 0);
        tick();
    }
    // This only sets levels; the module reacts to them in the next tick().
    void control(int rs, int rw, int e) {
        set(PB[0], rs ? '1' : '0');
        set(PB[1], rw ? '1' : '0');
        set(PB[2], e ? '1' : '0');
    }
    void data(quint8 v) {
        for (int i = 0; i < 8; ++i) set(PD[i], (v >> i) & 1 ? '1' : '0');
    }
    // Call this before a read, so that port D stops driving the lines the LCD is about to drive.
    void releaseData() {
        for (int i = 0; i < 8; ++i) set(PD[i], '-');
    }
    // One write cycle: levels with E high, then E low; the fall transfers.
    void write(int rs, quint8 v) {
        // R/W stays 0 and RS keeps its value through the fall of E, when the byte is taken. Each
        // write costs two ticks, which matters to cases that count ticks.
        control(rs, 0, 1);
        data(v);
        tick();
        control(rs, 0, 0);
        tick();
    }
    void cmd(quint8 v) { write(0, v); }
    // Stops at the terminating zero, so character code 0 has to be sent with write(1, 0).
    void text(const char *s) {
        while (*s) write(1, quint8(*s++));
    }
    // Returns a copy of the cell's dots, so an earlier result can be compared with the cell after
    // more ticks.
    QByteArray cell(int i) const {
        return QByteArray(reinterpret_cast<const char *>(&ctl.dots[i * LcdGlyphBytes]),
                          LcdGlyphBytes);
    }
    QString line(int i) const { return qtTexts(ctl.shownLines()).value(i); }
    quint8 bus() const { return c.readPin('D'); }
};
} // namespace

class TestLcd1602 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInTableMatchesTheRomText() {
        // The source directory is fixed at build time, so the test finds the file from any working
        // directory.
        QFile f(QStringLiteral(VEVUZA_SOURCE_DIR "/resources/lcd/hd44780-a00-5x8.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QByteArray fromText;
        while (!f.atEnd()) {
            const QByteArray l = f.readLine().trimmed();
            // Only lines of exactly five characters that don't start with '#' count as dot rows;
            // everything else is skipped. The table and this text must be changed together.
            if (l.size() == 5 && !l.startsWith('#'))
                for (char ch : l) fromText += char(ch == '1');
        }
        QCOMPARE(fromText.size(), LcdFontBytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(LcdBuiltinFont.data()), LcdFontBytes),
                 fromText);

        QCOMPARE(glyph(0x41), rowsToDots({"01110", "10001", "10001", "10001", "11111", "10001",
                                          "10001", "00000"}));
        // In the A00 character set 0x5C is the yen sign, not the ASCII backslash.
        QCOMPARE(glyph(0x5C), rowsToDots({"10001", "01010", "11111", "00100", "11111", "00100",
                                          "00100", "00000"}));
        QCOMPARE(glyph(0xFF), QByteArray(LcdGlyphBytes, '\1'));
        // Both ends are included, and 0xFE stands alone. The two checks after the loop show that
        // the blank ranges stop right at 0x20 and 0xA0.
        for (auto [from, to] : {std::pair{0x00, 0x20}, {0x80, 0xA0}, {0xFE, 0xFE}})
            for (int code = from; code <= to; ++code)
                QVERIFY2(glyph(code) == QByteArray(LcdGlyphBytes, '\0'),
                         qPrintable(QString::number(code, 16)));
        QVERIFY(glyph(0x21) != QByteArray(LcdGlyphBytes, '\0'));
        QVERIFY(glyph(0xA1) != QByteArray(LcdGlyphBytes, '\0'));
    }

    void powerOnIsBlankAndOneLine() {
        Lcd1602 lcd;
        const QStringList rows = qtText(lcd.dotRows()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 16);
        const QString off = QStringList(16, QStringLiteral(".....")).join(' ');
        const QString none = QStringList(16, QStringLiteral("     ")).join(' ');
        // Eight dot rows per line: the first line has dots that are off ('.'), while the second
        // has no cells at all and prints as spaces. Its text is likewise empty, not 16 blanks.
        for (int r = 0; r < 16; ++r) QCOMPARE(rows[r], r < 8 ? off : none);
        QCOMPARE(qtTexts(lcd.shownLines()), (QStringList{QString(16, ' '), QString()}));
        QCOMPARE(lcd.cells, quint16(16));
        QCOMPARE(lcd.eightBitBus, quint16(1));
    }

    void characterStoredButShownOnlyAfterDisplayOn() {
        LcdRig r;
        r.forgetRepaints();
        r.text("A");
        QCOMPARE(r.ctl.ddram[0], quint8('A'));
        QCOMPARE(r.cell(0), QByteArray(LcdGlyphBytes, '\0'));
        QCOMPARE(r.repaints(r.lcd), 0);
        // 0x0C turns the display on with cursor and blink off. Only this makes the stored
        // character visible, at the cost of a single repaint.
        r.cmd(0x0C);
        QCOMPARE(r.cell(0), glyph('A'));
        QCOMPARE(r.line(0), QStringLiteral("A               "));
        QVERIFY(qtText(r.ctl.dotRows()).startsWith(QStringLiteral(".###. .....")));
        QCOMPARE(r.repaints(r.lcd), 1);
        // Idle ticks with the cursor and blink off change nothing and repaint nothing.
        r.forgetRepaints();
        // 40 ticks span three blink periods of 13, so a blink left running would show up.
        r.tick(40);
        QCOMPARE(r.repaints(r.lcd), 0);
    }

    void openLowDataLinesReadHigh() {
        LcdRig r(false); // only D4..D7 wired
        r.cmd(0x20);     // reads as 0x2F: 4-bit, two lines, 5x10
        QCOMPARE(r.ctl.eightBitBus, quint16(0));
        QCOMPARE(r.ctl.twoLines, quint16(1));
        QCOMPARE(r.ctl.tallFont, quint16(1));
        // Two lines of 16 cells; the power-on state has only 16.
        QCOMPARE(r.ctl.cells, quint16(32));
        QCOMPARE(r.line(1), QString(16, ' '));
    }

    void fourBitNibbles() {
        LcdRig r;
        // The bus is still 8 bits wide here, so one write is enough. After it each write carries
        // only the nibble on D4..D7.
        r.cmd(0x28); // 8-bit transfer that switches to 4 bits
        r.cmd(0x0F); // high nibble 0 (low nibble is noise)
        r.cmd(0xC3); // low nibble C: display on
        QCOMPARE(r.ctl.displayOn, quint16(1));
        // 0x4A gives nibble 4 and 0x15 gives nibble 1, together 0x41, 'A'; the low halves A and 5
        // are ignored.
        r.write(1, 0x4A);
        QCOMPARE(r.ctl.nibblePending, quint16(1));
        QCOMPARE(r.ctl.ddram[0], quint8(0x20)); // one nibble does nothing yet
        r.write(1, 0x15);
        QCOMPARE(r.ctl.ddram[0], quint8('A'));
        QCOMPARE(r.cell(0), glyph('A'));
    }

    void seventeenthCharacterOffScreenInOneLineMode() {
        LcdRig r;
        r.cmd(0x0E);
        r.text("ABCDEFGHIJKLMNOPQ");
        QCOMPARE(r.line(0), QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCOMPARE(r.ctl.ddram[16], quint8('Q'));
        QCOMPARE(r.ctl.addressCounter, qint16(17));
        // Address 17 is outside the 16 shown, 0 to 15, so there is no cell to draw the cursor in.
        QCOMPARE(r.ctl.cursorHidden, quint16(1));
        // The window moves to addresses 1 to 16, which brings the stored Q into view without
        // rewriting anything.
        r.cmd(0x18); // display shift left
        QCOMPARE(r.line(0), QStringLiteral("BCDEFGHIJKLMNOPQ"));
    }

    void addressCounterCrossesBetweenLines() {
        LcdRig r;
        r.cmd(0x38);
        r.cmd(0x0C);
        r.cmd(0x80 | 39);
        r.text("X");
        QCOMPARE(r.ctl.addressCounter, qint16(64));
        QCOMPARE(r.ctl.ddram[39], quint8('X'));
        r.cmd(0x10); // cursor left
        QCOMPARE(r.ctl.addressCounter, qint16(39));
        r.cmd(0x14); // and right again
        QCOMPARE(r.ctl.addressCounter, qint16(64));
    }

    void setAddress_data() {
        QTest::addColumn<bool>("twoLines");
        QTest::addColumn<int>("instruction");
        QTest::addColumn<int>("ac");
        QTest::newRow("0x45 one line") << false << 0xC5 << 69;
        // 0xD0 less the command bit 0x80 is 80, one past the 80 characters at 0 to 79.
        QTest::newRow("80 one line wraps to 0") << false << 0xD0 << 0;
        QTest::newRow("0x28 two lines goes to 64") << true << 0xA8 << 64;
        QTest::newRow("0x45 two lines") << true << 0xC5 << 69;
        QTest::newRow("104 two lines wraps to 0") << true << 0xE8 << 0;
        // The counter keeps CGRAM addresses with 64 added: 64 + 8 = 72. The same number can thus
        // mean either memory.
        QTest::newRow("CGRAM 0x08") << true << 0x48 << 72;
    }
    void setAddress() {
        QFETCH(bool, twoLines);
        QFETCH(int, instruction);
        QFETCH(int, ac);
        LcdRig r;
        // One line is the power-on state, so the other rows need no setup.
        if (twoLines) r.cmd(0x38);
        r.cmd(quint8(instruction));
        QCOMPARE(r.ctl.addressCounter, qint16(ac));
    }

    void entryShiftKeepsTwentyInTwoLineMode() {
        LcdRig r;
        r.cmd(0x38);
        r.cmd(0x0C);
        // 0x07 shifts the display with every character written, so 20 letters give a shift of 20,
        // more than the 16 cells shown.
        r.cmd(0x07);
        r.text("ABCDEFGHIJKLMNOPQRST");
        QCOMPARE(r.ctl.shift, qint16(20));
        // The shift must survive a plain refresh, not just the writes that built it up.
        r.cmd(0x0C); // refreshes
        QCOMPARE(r.ctl.shift, qint16(20));
        // Line 1 now shows addresses 20..35, which hold nothing.
        QCOMPARE(r.line(0), QString(16, ' '));
        r.cmd(0x02); // home brings the text back
        QCOMPARE(r.line(0), QStringLiteral("ABCDEFGHIJKLMNOP"));
    }

    void readsDriveTheBusUntilEFalls() {
        LcdRig r;
        r.text("A");
        r.cmd(0xC5); // one-line mode: address 69
        r.releaseData();
        r.control(0, 1, 1);
        r.tick();
        // Pin 3 is D0: the module turns its data pins into outputs while E is high and back into
        // inputs when it falls.
        QCOMPARE(r.lcd->pin(3)->kind, quint8(DIGITAL_OUT));
        QCOMPARE(r.bus(), quint8(0x45)); // busy flag clear
        r.control(0, 1, 0);
        r.tick();
        QCOMPARE(r.lcd->pin(3)->kind, quint8(DIGITAL_IN));
        QCOMPARE(r.bus(), quint8(0xFF)); // nothing drives: open inputs read 1

        r.cmd(0x80);
        r.releaseData();
        r.control(1, 1, 1); // data read
        r.tick();
        QCOMPARE(r.bus(), quint8('A'));
        // The counter has already stepped while E is still high; the fall only releases the bus.
        QCOMPARE(r.ctl.addressCounter, qint16(1));
        r.control(1, 1, 0);
        r.tick();
        QCOMPARE(r.bus(), quint8(0xFF));
    }

    void fourBitReadKeepsDrivingBetweenNibbles() {
        LcdRig r;
        r.cmd(0x28); // 4-bit, two lines
        r.cmd(0xCF); // high nibble C...
        r.cmd(0x5F); // ...low nibble 5: set address 0x45
        QCOMPARE(r.ctl.addressCounter, qint16(0x45));
        r.releaseData();
        r.control(0, 1, 1);
        r.tick();
        // Only D4..D7 carry a nibble, so the low half is masked out. The high nibble, 4, comes
        // first, then 5.
        QCOMPARE(r.bus() & 0xF0, 0x40);
        r.control(0, 1, 0);
        r.tick();
        QCOMPARE(r.bus() & 0xF0, 0x40); // still driven: a nibble is pending
        r.control(0, 1, 1);
        r.tick();
        QCOMPARE(r.bus() & 0xF0, 0x50);
        r.control(0, 1, 0);
        r.tick();
        QCOMPARE(r.bus(), quint8(0xFF));
        // Both halves are done, so the next transfer starts with a high nibble again.
        QCOMPARE(r.ctl.nibblePending, quint16(0));
    }

    void userCharacterRedrawsEveryCellShowingIt() {
        LcdRig r;
        r.cmd(0x0C);
        r.write(1, 0);
        // Back to address 5, so that the same user character stands in two cells, 0 and 5.
        r.cmd(0x85);
        r.write(1, 0);
        QCOMPARE(r.line(0), QStringLiteral("□    □          "));
        // CGRAM address 0 is the top row of character 0. Each byte then gives one row in its low
        // five bits: 0x0A is 01010.
        r.cmd(0x40);
        const quint8 rows[8] = {0x1F, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x1F, 0x00};
        r.write(1, rows[0]);
        // One row is enough to change both cells; the redraw does not wait for all eight.
        QCOMPARE(r.cell(0).left(5), QByteArray(5, '\1'));
        QCOMPARE(r.cell(5).left(5), QByteArray(5, '\1'));
        for (int i = 1; i < 8; ++i) r.write(1, rows[i]);
        const QByteArray expected =
            rowsToDots({"11111", "10001", "01010", "00100", "01010", "10001", "11111", "00000"});
        QCOMPARE(r.cell(0), expected);
        QCOMPARE(r.cell(5), expected);
        QCOMPARE(r.ctl.cgram[2], quint8(0x0A));
        QCOMPARE(r.cell(1), glyph(' '));
    }

    void cursorBlinksEveryThirteenTicks() {
        LcdRig r;
        r.cmd(0x0F); // display, cursor and blink on; the cursor sits at cell 0
        const QByteArray block(LcdGlyphBytes, '\1');
        QByteArray underline(LcdGlyphBytes, '\0');
        // Bytes 35 to 39 are the eighth row, where the underline is drawn. The character beneath
        // is blank, so the cell holds nothing but the cursor.
        underline.replace(35, 5, QByteArray(5, '\1'));
        r.forgetRepaints();
        QList<int> changes;
        QByteArray last = r.cell(0);
        for (int t = 1; t <= 60; ++t) {
            r.tick();
            const QByteArray now = r.cell(0);
            QVERIFY(now == block || now == underline);
            if (now != last) changes << t;
            last = now;
        }
        // With a period of 13 the first change comes by tick 13, so 60 ticks hold at least four:
        // 13, 26, 39 and 52 at the latest. Only the gaps are compared, since the setup ticks
        // decide the phase.
        QVERIFY(changes.size() >= 4);
        for (int i = 1; i < changes.size(); ++i) QCOMPARE(changes[i] - changes[i - 1], 13);
        QCOMPARE(r.repaints(r.lcd), changes.size());
    }

    void clearAfterShiftsStartsAgainAtTheLeft() {
        LcdRig r;
        r.cmd(0x38);
        r.cmd(0x0E);
        r.text("HELLO");
        // Three shifts to the left hide "HEL". The clear below must undo them too, or the Z would
        // be written out of view.
        for (int i = 0; i < 3; ++i) r.cmd(0x18);
        QCOMPARE(r.line(0), QStringLiteral("LO              "));
        r.cmd(0x01);
        QCOMPARE(r.ctl.shift, qint16(0));
        QCOMPARE(r.ctl.addressCounter, qint16(0));
        QCOMPARE(r.ctl.cursorCell, quint16(0));
        QCOMPARE(r.line(0), QString(16, ' '));
        QCOMPARE(r.cell(0).mid(35), QByteArray(5, '\1')); // the underline cursor
        r.text("Z");
        QCOMPARE(r.line(0), QStringLiteral("Z               "));
    }

    void ddramBeyondItsEndTouchesNothing_data() {
        QTest::addColumn<bool>("twoLines");
        QTest::addColumn<int>("acAfter");
        QTest::newRow("two lines") << true << 0;
        QTest::newRow("one line") << false << 48; // 128 mod 80
    }
    void ddramBeyondItsEndTouchesNothing() {
        QFETCH(bool, twoLines);
        QFETCH(int, acAfter);
        LcdRig r;
        r.cmd(twoLines ? 0x38 : 0x30);
        r.cmd(0x0C);
        r.text("AB");
        // 0x7F is 0x40 plus 63, kept as 127. No set-address instruction reaches 127 in DDRAM,
        // since that would wrap, hence the detour through CGRAM.
        r.cmd(0x7F); // CGRAM address 63: AC 127
        r.cmd(0x1C); // a display shift leaves AC there, in DDRAM space
        QCOMPARE(r.ctl.addressCounter, qint16(127));
        QCOMPARE(QByteArray(r.ctl.spaceName()), QByteArray("DDRAM"));
        // Snapshots of all three, so that a write landing in a neighbouring memory is caught as
        // well.
        const auto ddram = r.ctl.ddram;
        const auto cgram = r.ctl.cgram;
        const auto font = r.ctl.font;
        r.text("Q");
        QVERIFY(r.ctl.ddram == ddram);
        QVERIFY(r.ctl.cgram == cgram);
        QVERIFY(r.ctl.font == font);
        QCOMPARE(r.ctl.addressCounter, qint16(acAfter));

        // The write above moved the counter on, so it has to be put back at 127 before the read.
        r.cmd(0x7F);
        r.cmd(0x1C);
        r.releaseData();
        r.control(1, 1, 1);
        r.tick();
        QCOMPARE(r.bus(), quint8(0x20)); // nothing there reads blank
        r.control(1, 1, 0);
        r.tick();
        QVERIFY(r.ctl.ddram == ddram);
    }
};

QTEST_APPLESS_MAIN(TestLcd1602)
#include "tst_lcd1602.moc"
