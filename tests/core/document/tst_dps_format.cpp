/*
 * Tests the .dps document format from both sides: circuits built in memory are written out and
 * compared with expected bytes, and byte arrays are read into a Circuit whose parts, pins and
 * wires are then checked. Small helpers assemble XML fragments, and readBytes and writtenBytes
 * carry them through the reader and the writer without a file. Each test builds its own Circuit,
 * so tests share no state. Documents number parts by record position, while the circuit numbers
 * the parts it created; many expectations depend on that difference.
 */
#include "circuit_fixture.h"
#include "core_printers.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "qt_document_files.h"

#include <QFile>
#include <QTest>

namespace {

// The file is opened without text translation, so CRLF line ends reach the byte comparisons
// unchanged. A fixture that can't be opened ends the run through qFatal instead of yielding an
// empty array, which some tests would take for a real input.
QByteArray fixture(const char *name) {
    QFile f(QStringLiteral(VEVUZA_TEST_DATA "/core/fixtures/document/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return f.readAll();
}

// The default model is a null QString, which leaves the MODEL element out. An empty but non-null
// string would write an empty MODEL element instead.
QByteArray part(int type, const QString &x, const QString &y, const QString &model = {}) {
    QByteArray s = "<record><CtrlNode TYPE=\"" + QByteArray::number(type) + "\"><POSX>" +
                   x.toLatin1() + "</POSX><POSY>" + y.toLatin1() + "</POSY>";
    if (!model.isNull()) s += "<MODEL>" + model.toLatin1() + "</MODEL>";
    return s + "</CtrlNode></record>";
}

// Ends are given as part record and pin number, source first. The default extra adds an empty
// POINT; passing "" leaves POINT out altogether.
QByteArray wireRec(int st, int si, int dt, int di, const QByteArray &extra = "<POINT/>") {
    return "<record><CtrlNode TYPE=\"1\"><SRCT>" + QByteArray::number(st) + "</SRCT><SRCI>" +
           QByteArray::number(si) + "</SRCI><DSTT>" + QByteArray::number(dt) + "</DSTT><DSTI>" +
           QByteArray::number(di) + "</DSTI>" + extra + "</CtrlNode></record>";
}

// Gives the shortest document with both sections: no declaration, no line breaks, and the same
// root name in the opening and closing tags. Tests that need a declaration put it in front of the
// result.
QByteArray compact(const QByteArray &comp, const QByteArray &conn,
                   const QByteArray &root = "VEVUZA") {
    return "<" + root + "><COMP>" + comp + "</COMP><CONN>" + conn + "</CONN></" + root + ">";
}

// The reader and the writer over the test's own byte arrays.
DpsReadResult readBytes(const QByteArray &text, Circuit &c, const QString &fileName = {}) {
    // The view borrows the array's memory, so text has to live until the call returns. Passing the
    // size explicitly keeps NUL bytes inside the data, which the binary and UTF-16 cases contain.
    return readDocument(std::string_view(text.constData(), std::size_t(text.size())), c,
                        stdText(fileName));
}
QByteArray writtenBytes(const Circuit &c, const XmlDeclaration &declaration = {}) {
    return QByteArray::fromStdString(writeDocument(c, declaration));
}

bool circuitIsEmpty(const Circuit &c) {
    // Checks the canvas and the palette slots as well as the part list, so a failed read that left
    // a stray object, connection or slot entry behind is noticed.
    if (c.partCount() != 0 || c.canvas().objectCount() != 0 || c.canvas().connectionCount() != 0)
        return false;
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (c.slot(s)) return false;
    return true;
}

// The connections that join two pins, as the writer would see them.
QList<Wire *> pinWires(const Circuit &c) {
    QList<Wire *> out;
    for (int i = 0; i < c.canvas().connectionCount(); ++i) {
        Wire *w = c.canvas().connectionAt(i);
        // A negative first value from findPartPin means the end is no part's pin. Both ends must
        // pass, which leaves out connections inside a part, such as the potentiometer's track. The
        // result keeps the canvas's connection order, and tests index into it.
        if (c.findPartPin(w->source()).first >= 0 && c.findPartPin(w->destination()).first >= 0)
            out.append(w);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without the suffix then runs once for each row.
class TestDpsFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheExampleByteForByte() {
        Circuit c;
        // Placement order decides the record order and with it the numbers in the wire's SRCT and
        // DSTT. Here the microcontroller is 0, the supply 1 and the switch 2, so placing them in
        // another order would change the bytes.
        Part *mcu = place(c, "单片机MCU");
        Part *vcc = place(c, "电源正VCC");
        Part *k0 = place(c, "开关K0");
        c.movePartTo(mcu->body, 240, 96);
        c.movePartTo(vcc->body, 64, 32);
        c.movePartTo(k0->body, 64, 200);
        Wire *w = wire(c, vcc, 0, mcu, 6);
        w->setStyle(WireElbowHorizontal);
        w->appendBendPoint(Point(150, 40));
        QCOMPARE(writtenBytes(c), fixture("example.dps"));
    }

    void writesTheEmptyCanvas() {
        Circuit c;
        QCOMPARE(writtenBytes(c), fixture("empty.dps"));
        // Parts but no wire: COMP opens, CONN stays an empty element.
        place(c, "电源负GND");
        const QByteArray text = writtenBytes(c);
        QVERIFY(text.contains("\r\n  <COMP>\r\n    <record>\r\n      <CtrlNode TYPE=\"8\">\r\n"));
        QVERIFY(text.endsWith("  </COMP>\r\n  <CONN/>\r\n</VEVUZA>\r\n"));
    }

    void readsTheExample() {
        Circuit c;
        const DpsReadResult r = readBytes(fixture("example.dps"), c);
        QVERIFY(r.ok());
        // A wire that can't be connected doesn't make the read fail, so ok() alone would not show
        // a lost wire.
        QCOMPARE(r.droppedWires, 0);
        QCOMPARE(c.partCount(), 3);
        QCOMPARE(c.partAt(0)->kind, PartClass::Microcontroller);
        QCOMPARE(c.partAt(1)->kind, PartClass::PowerRail);
        QCOMPARE(c.partAt(2)->name, std::string("K0"));
        QCOMPARE(c.slot(slotOf("开关K0")), c.partAt(2));
        QCOMPARE(c.mcu(), c.partAt(0));
        // The whole part moved: pins keep their place on the body.
        QCOMPARE(c.partAt(0)->pins[6]->left(), 240 + 43);
        // With the body at (240, 96), pin 6 lands at left 240 + 43 = 283 and top 96 + 25 + 16 * 6
        // = 217.
        QCOMPARE(c.partAt(0)->pins[6]->top(), 96 + 25 + 16 * 6);
        const QList<Wire *> wires = pinWires(c);
        QCOMPARE(wires.size(), 1);
        QCOMPARE(wires[0]->source(), c.partAt(1)->pins[0]);
        QCOMPARE(wires[0]->destination(), c.partAt(0)->pins[6]);
        QCOMPARE(wires[0]->style(), quint8(WireElbowHorizontal));
        QCOMPARE(wires[0]->pointList(), std::vector<Point>{Point(150, 40)});
        // The supply drives the microcontroller's pin through the wire.
        QCOMPARE(c.readMcuPinLevel(6), true);
    }

    void roundTripsEveryFixture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("parts");
        QTest::newRow("example") << "example.dps" << 3;
        QTest::newRow("empty") << "empty.dps" << 0;
        QTest::newRow("all parts") << "all_parts.dps" << 43;
    }
    void roundTripsEveryFixture() {
        QFETCH(QString, name);
        QFETCH(int, parts);
        const QByteArray text = fixture(name.toLatin1().constData());
        Circuit c;
        const DpsReadResult r = readBytes(text, c);
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(r.droppedWires, 0);
        QCOMPARE(c.partCount(), parts);
        // The declaration that was read is handed to the writer, so the first line also has to
        // match the fixture and not merely the writer's default.
        QCOMPARE(writtenBytes(c, r.declaration), text);
    }

    void allPartsComeBackInTheirSlots() {
        Circuit c;
        QVERIFY(readBytes(fixture("all_parts.dps"), c).ok());
        for (int s = 0; s < PaletteSlotCount; ++s) {
            QVERIFY(c.slot(s));
            // Comparing names slot by slot catches a part that was created correctly but
            // registered under another palette entry.
            QCOMPARE(c.slot(s)->name, std::string(PaletteItems[s].name));
        }
        // The static_cast has no runtime check. It relies on this palette name leading to a
        // PushButton, as the later cast relies on its name leading to a Potentiometer.
        auto *s2 = static_cast<PushButton *>(c.slot(slotOf("常闭按钮S2")));
        QCOMPARE(s2->normallyClosed, quint8(1));
        QCOMPARE(s2->pin(0)->level, 0);
        // The potentiometer's knob moved with its body.
        auto *r = static_cast<Potentiometer *>(c.slot(slotOf("可调电阻R")));
        // Offsets are measured from the body, so the expected 34 and 122 hold wherever the fixture
        // places the potentiometer.
        QCOMPARE(r->knob->left() - r->body->left(), 34);
        QCOMPARE(r->lowerEnd->top() - r->body->top(), 122);
    }

    void wiresAreWrittenInConnectionOrderAndStyle() {
        Circuit c;
        Part *r = place(c, "可调电阻R"); // brings an internal track connection
        Part *led = place(c, "发光二极管LED3");
        Part *gate = place(c, "与门2");
        // The gate is part 2 and the potentiometer part 0. The wire made first therefore writes
        // SRCT 2 and the next one SRCT 0, so sorting by part number would reverse them and fail
        // the order check below.
        Wire *curved = wire(c, gate, 2, led, 0);
        curved->setStyle(WireCurved);
        Wire *v = wire(c, r, 0, gate, 1);
        v->setStyle(WireElbowVertical);
        c.canvas().newConnection(gate->pins[0], nullptr, 0, 0); // loose end: not saved
        const QByteArray text = writtenBytes(c);
        // The canvas holds four kinds of candidates here: the internal track, two pin-to-pin wires
        // and the loose end. Only the two wires may produce a record.
        QCOMPARE(text.count("<SRCT>"), 2);
        const qsizetype first = text.indexOf("<SRCT>2</SRCT>");
        const qsizetype second = text.indexOf("<SRCT>0</SRCT>");
        // indexOf gives -1 for text it doesn't find, so this line checks that both records exist
        // as well as their order.
        QVERIFY(first > 0 && second > first);
        // The curved wire has no TYPE; its POINT is an empty element.
        QVERIFY(text.contains("      <CtrlNode>\r\n        <SRCT>2</SRCT>"));
        QVERIFY(text.contains("<DSTI>0</DSTI>\r\n        <POINT/>\r\n"));
        QVERIFY(text.contains("<CtrlNode TYPE=\"3\">\r\n        <SRCT>0</SRCT>"));
        QVERIFY(text.contains("<CtrlNode TYPE=\"24\">\r\n        <POSX>0</POSX>\r\n"
                              "        <POSY>0</POSY>\r\n        <MODEL>1</MODEL>\r\n"));
        QVERIFY(text.contains("<CtrlNode TYPE=\"22\">\r\n        <POSX>0</POSX>\r\n"
                              "        <POSY>0</POSY>\r\n        <MODEL>2</MODEL>\r\n"));

        // Read back, the curved wire is straight and the text is otherwise the same.
        Circuit back;
        QVERIFY(readBytes(text, back).ok());
        const QList<Wire *> wires = pinWires(back);
        QCOMPARE(wires.size(), 2);
        QCOMPARE(wires[0]->style(), quint8(WireStraight));
        QCOMPARE(wires[1]->style(), quint8(WireElbowVertical));
        QByteArray expected = text;
        // A straight wire is written with TYPE 1, so this attribute is the one expected difference
        // after the curved style is lost. The leading spaces and SRCT 2 limit the replacement to
        // that record.
        expected.replace("      <CtrlNode>\r\n        <SRCT>2</SRCT>",
                         "      <CtrlNode TYPE=\"1\">\r\n        <SRCT>2</SRCT>");
        QCOMPARE(writtenBytes(back), expected);
    }

    void keepsTheDeclarationItRead_data() {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("default") << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>")
                                 << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
        QTest::newRow("standalone yes")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
        // The values survive but the quoting doesn't: single quotes come back as double quotes. No
        // encoding was given, and none is added.
        QTest::newRow("standalone no") << QByteArray("<?xml version='1.0' standalone='no'?>")
                                       << QByteArray("<?xml version=\"1.0\" standalone=\"no\"?>");
        QTest::newRow("version only")
            << QByteArray("<?xml version=\"1.0\"?>") << QByteArray("<?xml version=\"1.0\"?>");
        // With no declaration at all the default line is used, unlike a declaration that merely
        // lacks an encoding, which stays without one.
        QTest::newRow("none") << QByteArray()
                              << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    }
    void keepsTheDeclarationItRead() {
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, written);
        Circuit c;
        const DpsReadResult r = readBytes(declaration + compact("", ""), c);
        QVERIFY2(r.ok(), r.error.c_str());
        // declarationLine ends its result with CRLF, so the line break is added to the expected
        // text here and not in each row.
        QCOMPARE(QByteArray::fromStdString(declarationLine(r.declaration)), written + "\r\n");
    }

    // Documents declare ISO-8859-1: a byte above 0x7F is one character there,
    // and the same name saved as UTF-8 reads the same.
    void readsNamesInTheDeclaredEncoding_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error"); // empty: the document reads
        const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
        // The non-ASCII letter is put in the root element's name, so decoding has to work for
        // markup and not only for text content. Byte C9 in ISO-8859-1 and bytes C3 89 in UTF-8 are
        // the same letter.
        const QByteArray body = compact(part(7, "1", "2"), "", "SCH\xC9MA");
        QTest::newRow("ISO-8859-1") << latin1 + body << QString();
        QTest::newRow("UTF-8") << QByteArray(compact(part(7, "1", "2"), "", "SCH\xC3\x89MA"))
                               << QString();
        // The same two bytes are two characters in one and one in the other.
        QTest::newRow("ISO-8859-1, error after the name")
            << latin1 + "<\xC3\x89></x>" << QStringLiteral("第2行第7列");
        QTest::newRow("UTF-8, error after the name")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<\xC3\x89></x>")
            << QStringLiteral("第2行第6列");
    }
    void readsNamesInTheDeclaredEncoding() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        Circuit c;
        const DpsReadResult r = readBytes(text, c);
        if (error.isEmpty()) {
            QVERIFY2(r.ok(), r.error.c_str());
            QCOMPARE(c.partCount(), 1);
        } else {
            QVERIFY2(qtText(r.error).contains(error), r.error.c_str());
        }
    }

    void aUtf16DocumentIsWrittenBackReadable() {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                       QString::fromLatin1(compact(part(7, "5", "6"), ""));
        // FF FE is the little-endian byte order mark. utf16() returns units in the machine's own
        // order, so the mark matches them on a little-endian host. Each unit takes two bytes,
        // hence size() * 2 below.
        QByteArray bytes("\xFF\xFE", 2);
        bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        Circuit c;
        const DpsReadResult r = readBytes(bytes, c);
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(c.partCount(), 1);
        // ASCII bytes must not claim to be UTF-16.
        QCOMPARE(r.declaration.encoding, std::string("iso-8859-1"));
        Circuit again;
        QVERIFY(readBytes(writtenBytes(c, r.declaration), again).ok());
        QCOMPARE(again.partCount(), 1);
    }

    // What the reader makes of documents the writer never produces.
    void readsLeniently_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // kind@x,y per part, then wires

        QTest::newRow("other root name")
            << compact(part(7, "1", "2"), "", "CIRCUIT") << "PowerRail@1,2";
        // The low 32 bits are kept: 4294967303 is 2^32 + 7 and reads as TYPE 7, 4294967396 as 100,
        // and -4294967286, which is -2^32 + 10, as 10.
        QTest::newRow("64-bit values, low 32 bits")
            << compact("<record><CtrlNode TYPE=\"4294967303\"><POSX>4294967396</POSX>"
                       "<POSY>-4294967286</POSY></CtrlNode></record>",
                       "")
            << "PowerRail@100,10";
        // POSX is absent and POSY is "1x"; both give -1. A number followed by other characters is
        // rejected whole and not read as 1.
        QTest::newRow("missing and malformed positions")
            << compact("<record><CtrlNode TYPE=\"8\"><POSY>1x</POSY></CtrlNode></record>", "")
            << "GroundRail@-1,-1";
        QTest::newRow("whitespace around a number")
            << compact(part(8, " 12 ", "\n7\t"), "") << "GroundRail@12,7";
        QTest::newRow("out-of-64-bit number reads as -1")
            << compact(part(8, "99999999999999999999", "3"), "") << "GroundRail@-1,3";
        // Skipped are types 0 and 29, type 5 with a MODEL that is missing, 5 or 0, and an empty
        // record. None of them is an error, and the valid record at the end is still read.
        QTest::newRow("records that create nothing")
            << compact(part(0, "1", "1") + part(29, "1", "1") + part(5, "1", "1") +
                           part(5, "1", "1", "5") + part(5, "1", "1", "0") + "<record/>" +
                           part(6, "9", "9", "1"),
                       "")
            << "Microcontroller@9,9";
        QTest::newRow("record element names are not examined")
            << compact("<item><Node TYPE=\"7\"><POSX>3</POSX><POSY>4</POSY></Node></item>", "")
            << "PowerRail@3,4";
        // The second type 6 record keeps its number though it creates no part. The wire's source,
        // record 2, is the supply, which becomes part 1 in the circuit, so 2.0 to 0.6 is reported
        // as 1.0-0.6.
        QTest::newRow("a second record for a filled slot creates nothing")
            << compact(part(6, "1", "1") + part(6, "2", "2") + part(7, "3", "3"),
                       wireRec(2, 0, 0, 6))
            << "Microcontroller@1,1 PowerRail@3,3 wire 1.0-0.6";
        // Record 0 has an unknown type, so records 1 and 2 become parts 0 and 1. Taking SRCT and
        // DSTT as circuit indexes would connect the wrong parts or none.
        QTest::newRow("wires name parts by record position")
            << compact(part(99, "0", "0") + part(7, "1", "1") + part(6, "2", "2"),
                       wireRec(1, 0, 2, 6))
            << "PowerRail@1,1 Microcontroller@2,2 wire 0.0-1.6";
        QTest::newRow("wire without POINT")
            << compact(part(7, "1", "1") + part(8, "2", "2"), wireRec(0, 0, 1, 0, ""))
            << "PowerRail@1,1 GroundRail@2,2 wire 0.0-1.0";
        // The first bend point lacks POSY and gets -1, the empty record adds no point, and the
        // last one shows that POSX and POSY may come in either order.
        QTest::newRow("unknown wire TYPE is straight, bend points kept")
            << compact(part(7, "1", "1") + part(8, "2", "2"),
                       "<record><CtrlNode TYPE=\"9\"><SRCT>0</SRCT><SRCI>0</SRCI><DSTT>1</DSTT>"
                       "<DSTI>0</DSTI><POINT><record><CtrlNode><POSX>5</POSX></CtrlNode></record>"
                       "<record/><record><CtrlNode><POSY>6</POSY><POSX>7</POSX></CtrlNode>"
                       "</record></POINT></CtrlNode></record>")
            << "PowerRail@1,1 GroundRail@2,2 wire 0.0-1.0 s0 (5,-1) (7,6)";
        // The CDATA text counts as ordinary text, giving POSX 8. Unknown elements are passed over
        // both beside COMP and inside a part's node.
        QTest::newRow("comments, CDATA and foreign elements")
            << QByteArray("<!-- saved by hand --><VEVUZA><extra/><COMP><record><CtrlNode "
                          "TYPE=\"7\"><POSX><![CDATA[8]]></POSX><POSY>9</POSY><note/></CtrlNode>"
                          "</record></COMP><CONN/></VEVUZA>")
            << "PowerRail@8,9";
    }
    void readsLeniently() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        Circuit c;
        const DpsReadResult r = readBytes(text, c);
        QVERIFY2(r.ok(), r.error.c_str());
        QStringList got;
        // The outcome is turned into one string, so a row can state parts and wires together and a
        // failure shows everything that was read. Parts come first, in circuit order.
        for (const PartEntry &e : c.parts())
            got << QStringLiteral("%1@%2,%3")
                       .arg(QString::fromLatin1(classInfo(e.part->kind).className))
                       .arg(e.body->left())
                       .arg(e.body->top());
        for (Wire *w : pinWires(c)) {
            const auto [st, si] = c.findPartPin(w->source());
            const auto [dt, di] = c.findPartPin(w->destination());
            QString s = QStringLiteral("wire %1.%2-%3.%4").arg(st).arg(si).arg(dt).arg(di);
            // Style is printed only for a wire with bend points. Rows without them therefore don't
            // check the style.
            if (!w->pointList().empty()) {
                s += QStringLiteral(" s%1").arg(w->style());
                for (const Point &p : w->pointList())
                    s += QStringLiteral(" (%1,%2)").arg(p.x()).arg(p.y());
            }
            got << s;
        }
        QCOMPARE(got.join(u' '), expected);
        QCOMPARE(r.droppedWires, 0);
    }

    void refusesWhatIsNoDocument_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words"); // part of the message

        // The status travels as an int through the data table, so the enum needs no registration
        // as a Qt meta type.
        const int bad = int(DpsReadStatus::NotWellFormed);
        QTest::newRow("empty file") << QByteArray() << bad << "XML";
        QTest::newRow("truncated")
            << fixture("example.dps").left(700) << bad << "文件在文档结束之前就结束了";
        QTest::newRow("mismatched tag")
            << QByteArray("<VEVUZA><COMP></CONN></VEVUZA>") << bad << "第1行";
        // The length has to be given because the data starts with a NUL, where a plain C string
        // would end. The eight bytes are the seven written here and the literal's own terminator.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02PK\x03\x04", 8) << bad << "XML";
        QTest::newRow("two roots")
            << QByteArray("<VEVUZA><COMP/><CONN/></VEVUZA><VEVUZA/>") << bad << "XML";
        QTest::newRow("undeclared entity") << compact(part(7, "&zz;", "1"), "") << bad << "zz";
        QTest::newRow("undeclared entity in an attribute")
            << compact("<record><CtrlNode TYPE=\"&seven;\"/></record>", "") << bad << "seven";
        QTest::newRow("text after the root")
            << QByteArray("<VEVUZA><COMP/><CONN/></VEVUZA>tail") << bad << "根元素之后";
        QTest::newRow("text before the root")
            << QByteArray("head<VEVUZA><COMP/><CONN/></VEVUZA>") << bad << "根元素之前";
        QTest::newRow("where: line and column in characters")
            << QByteArray("<VEVUZA>\r\n<COMP/>\r\n  <CONN></COMP>\r\n</VEVUZA>") << bad
            << "第3行第11列";
        QTest::newRow("no COMP") << QByteArray("<VEVUZA><CONN/></VEVUZA>")
                                 << int(DpsReadStatus::MissingSections) << "COMP";
        // With an empty second argument compact writes exactly "<CONN></CONN>", so this
        // replacement removes the whole section and leaves a well-formed document.
        QTest::newRow("no CONN") << compact(part(7, "1", "1"), "").replace("<CONN></CONN>", "")
                                 << int(DpsReadStatus::MissingSections) << "CONN";
        QTest::newRow("COMP deeper than the root's child")
            << QByteArray("<VEVUZA><x><COMP/><CONN/></x></VEVUZA>")
            << int(DpsReadStatus::MissingSections) << "COMP";
        // 2147483600 still fits in a signed 32-bit integer, so it reaches the range check as
        // itself and is not altered by the 32-bit truncation.
        QTest::newRow("part far off the canvas") << compact(part(7, "1", "2147483600"), "")
                                                 << int(DpsReadStatus::OutOfRange) << "2147483600";
        // One bad bend point refuses the whole document, although both parts and the wire's ends
        // are valid. An unusable pin number, in contrast, costs only its wire.
        QTest::newRow("bend point far off the canvas")
            << compact(part(7, "1", "1") + part(8, "1", "1"),
                       wireRec(0, 0, 1, 0,
                               "<POINT><record><CtrlNode><POSX>-1000001</POSX><POSY>0</POSY>"
                               "</CtrlNode></record></POINT>"))
            << int(DpsReadStatus::OutOfRange) << "-1000001";
    }
    void refusesWhatIsNoDocument() {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QString, words);
        Circuit c;
        // The path only labels the message; the bytes come from the table and no such file is
        // opened.
        const DpsReadResult r = readBytes(text, c, QStringLiteral("/tmp/x.dps"));
        QCOMPARE(int(r.status), status);
        QVERIFY2(qtText(r.error).startsWith(QStringLiteral("无法读取单片机仿真文件/tmp/x.dps")),
                 r.error.c_str());
        QVERIFY2(qtText(r.error).contains(words), r.error.c_str());
        // A refused document must leave nothing behind, including in rows where valid parts come
        // before the fault.
        QVERIFY(circuitIsEmpty(c));
    }

    void refusesAFileItCannotRead() {
        Circuit c;
        // Unlike readBytes, loadDocument takes a path and opens the file itself, so this covers
        // the failure that occurs before there is any text to parse.
        const DpsReadResult r = loadDocument(QStringLiteral("/nonexistent/dir/a.dps"), c);
        QCOMPARE(r.status, DpsReadStatus::CannotRead);
        QVERIFY(qtText(r.error).contains(QStringLiteral("/nonexistent/dir/a.dps")));
        QVERIFY(circuitIsEmpty(c));
    }

    void dropsWiresThatNameNoPin_data() {
        QTest::addColumn<QByteArray>("conn");
        QTest::addColumn<int>("dropped");
        // Parts: 0 VCC (1 pin), 1 nothing (unknown TYPE), 2 gate (3 pins).
        const QByteArray good = wireRec(0, 0, 2, 1);
        QTest::newRow("all good") << good << 0;
        QTest::newRow("part past the list") << good + wireRec(3, 0, 0, 0) << 1;
        QTest::newRow("negative part") << wireRec(-1, 0, 0, 0) + good << 1;
        // The gate's pins are numbered 0 to 2, so 3 is the first number past the end.
        QTest::newRow("pin past the class's count") << good + wireRec(2, 3, 0, 0) << 1;
        QTest::newRow("record that created nothing") << wireRec(1, 0, 0, 0) + good << 1;
        // The first record has no DSTT or DSTI and the last names pin 99, so two wires are dropped
        // around the good one.
        QTest::newRow("missing ends")
            << QByteArray("<record><CtrlNode TYPE=\"1\"><SRCT>0</SRCT><SRCI>0</SRCI>"
                          "<POINT/></CtrlNode></record>") +
                   good + wireRec(0, 0, 2, 99)
            << 2;
    }
    void dropsWiresThatNameNoPin() {
        QFETCH(QByteArray, conn);
        QFETCH(int, dropped);
        Circuit c;
        const DpsReadResult r = readBytes(
            compact(part(7, "0", "0") + part(77, "0", "0") + part(22, "0", "0", "1"), conn), c);
        QVERIFY(r.ok());
        QCOMPARE(r.droppedWires, dropped);
        // Type 77 creates nothing, so the gate is record 2 in the document but part 1 in the
        // circuit. The destination is therefore looked up in partAt(1) below.
        QCOMPARE(c.partCount(), 2);
        const QList<Wire *> wires = pinWires(c);
        QCOMPARE(wires.size(), 1);
        QCOMPARE(wires[0]->source(), c.partAt(0)->pins[0]);
        QCOMPARE(wires[0]->destination(), c.partAt(1)->pins[1]);
        // No wire with a loose end is ever created.
        QCOMPARE(c.canvas().connectionCount(), 1);
        // The notice exists only when something was dropped, and it then has to include the
        // number.
        QCOMPARE(r.notice().empty(), dropped == 0);
        if (dropped) QVERIFY(qtText(r.notice()).contains(QString::number(dropped)));
    }

    void aSavedCircuitReadsBackAsTheSameCircuit() {
        // Built by hand the way a student would, not from a fixture.
        Circuit c;
        Part *k = place(c, "4×4键盘");
        Part *m = place(c, "单片机MCU");
        Part *jk = place(c, "JK触发器2");
        c.movePartTo(k->body, -30, 400);
        c.movePartTo(m->body, 300, 20);
        c.movePartTo(jk->body, 600, 300);
        // Joins microcontroller pins 13 to 20 to keypad pins 0 to 7. Each wire gets its own bend
        // point, from (0, 0) to (7, -7), so mixed-up wires or lost minus signs would show.
        for (int i = 0; i < 8; ++i) wireMcu(c, 13 + i, k, i)->appendBendPoint(Point(i, -i));
        wire(c, jk, 6, m, 0)->setStyle(WireElbowVertical);
        const QByteArray text = writtenBytes(c);
        Circuit back;
        QVERIFY(readBytes(text, back).ok());
        QCOMPARE(writtenBytes(back), text);
        // Equal text alone could hide an error that reading and writing share, so a position and a
        // level are checked too. Pin 7 is expected at -30 + 159 + 57 = 186, which also covers a
        // body placed at a negative coordinate.
        QCOMPARE(back.partAt(0)->pins[7]->left(), -30 + 159 + 19 * 3);
        QCOMPARE(back.readMcuPinLevel(0), true); // a fresh flip-flop's /Q drives 1
    }
};

// Supplies a main() that creates no application object, so these tests run without an event loop
// or a display. The .moc include below is needed because a class with Q_OBJECT is defined in this
// source file itself.
QTEST_APPLESS_MAIN(TestDpsFormat)
#include "tst_dps_format.moc"
