/*
 * Checks that recorded instrument traces turn into exact CSV and VCD text and arrive unchanged in
 * a file. Recording fills two traces and the program lines for four ticks, and its source() wraps
 * them in the ExportSource that both writers read. That source points into the recording, which
 * therefore has to outlive it. Writers send their text to an ExportWriter, so the tests can
 * collect it in memory or refuse it, while exportRecording takes a path and must produce the same
 * bytes.
 */
#include "sim/instrument_traces.h"
#include "sim/trace_export.h"

#include "core_printers.h"
#include "qt_trace_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Two traces and their lines, fed directly: trace 0 digital with a gap, trace
// 1 analog.
struct Recording {
    InstrumentTraces t{2};
    Recording() {
        const float a[] = {0, 1, NAN, 1};
        const float b[] = {0.25f, 0.25f, 0.5f, 1};
        for (int i = 0; i < 4; ++i) {
            // A gap takes up a tick like a sample does. Skipping the call would move the value of
            // tick 3 to tick 2 and put the traces out of step.
            std::isnan(a[i]) ? t.appendGap(0) : t.appendSample(0, a[i]);
            t.appendSample(1, b[i]);
            // Lines run 10, 20, none, 40; the default ProgramLine stands for a tick without a
            // line.
            t.recordLine(i == 2 ? ProgramLine{} : ProgramLine{qint16(10 * (i + 1)), quint16(i)});
        }
    }
    ExportSource source(double tick = 0.001) const {
        ExportSource s;
        // The names carry a blank and a comma on purpose, to exercise CSV quoting and the
        // replacement of white space in VCD.
        s.channels = {{&t, 0, "A: PB1"}, {&t, 1, "B: DAC, OUT"}};
        s.lines = &t;
        s.tickSeconds = tick;
        return s;
    }
};
// Both writers share this signature, so one helper serves them. A refusal comes back as "failed",
// which matches no expected text and so fails the comparison.
QByteArray written(bool (*writer)(ExportWriter &, const ExportSource &), const ExportSource &s) {
    StringExportWriter out;
    if (!writer(out, s)) return "failed";
    return QByteArray::fromStdString(out.text);
}

// Refuses every byte, as a full disk or a closed pipe would.
struct FullWriter final : ExportWriter {
    // Counts the offers, to show whether a writer goes on after the first refusal.
    std::size_t calls = 0;
    bool write(std::string_view) override {
        ++calls;
        return false;
    }
};
} // namespace

class TestTraceExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A gap and a missing line both become empty cells, as tick 2 shows. The name with a comma is
    // quoted, and rows end in CR LF.
    void csvHasTickTimeTracesAndLine() {
        Recording r;
        QCOMPARE(written(writeCsv, r.source()),
                 QByteArray("tick,time,A: PB1,\"B: DAC, OUT\",line\r\n"
                            "0,0,0,0.25,10\r\n"
                            "1,0.001,1,0.25,20\r\n"
                            "2,0.002,,0.5,\r\n"
                            "3,0.003,1,1,40\r\n"));
    }

    // Time stamps count the timescale's units, so a tick longer than one unit
    // spaces them by its length.
    void vcdHasWiresRealsAndOnlyChanges_data() {
        QTest::addColumn<double>("tick");
        QTest::addColumn<QByteArray>("timescale");
        QTest::addColumn<QByteArray>("changes");
        // Trace 1 stays at 0.25 on tick 1, so only trace 0 is written at #1. The gap appears as x,
        // and the closing #4 gives the last sample its full length.
        QTest::newRow("1 ms") << 0.001 << QByteArray("1 ms")
                              << QByteArray("#0\n0!\nr0.25 \"\n#1\n1!\n#2\nx!\nr0.5 \"\n#3\n1!\nr1 "
                                            "\"\n#4\n");
        // Two units per tick: the same changes fall on 0, 2, 4 and 6, and the end on 8.
        QTest::newRow("2 ms") << 0.002 << QByteArray("1 ms")
                              << QByteArray("#0\n0!\nr0.25 \"\n#2\n1!\n#4\nx!\nr0.5 \"\n#6\n1!\nr1 "
                                            "\"\n#8\n");
    }
    void vcdHasWiresRealsAndOnlyChanges() {
        QFETCH(double, tick);
        QFETCH(QByteArray, timescale);
        Recording r;
        const QByteArray v = written(writeVcd, r.source(tick));
        QVERIFY(v.contains("$timescale " + timescale + " $end\n"));
        // Trace 0 holds levels and a gap and is declared as a wire, trace 1 with its fractions as
        // a real. The marks ! and " are the identifiers that the change lines use.
        QVERIFY(v.contains("$var wire 1 ! A:_PB1 $end\n"));
        QVERIFY(v.contains("$var real 64 \" B:_DAC,_OUT $end\n"));
        // 21 is the length of the searched text with its line break, so the comparison starts at
        // the first time stamp.
        const QByteArray changes = v.mid(v.indexOf("$enddefinitions $end\n") + 21);
        QTEST(changes, "changes");
    }

    // The scale is the largest 1, 10 or 100 of a unit that divides the tick evenly: 250 ms is not
    // a multiple of 100 ms, so it becomes 25 units of 10 ms.
    void vcdTimescale_data() {
        QTest::addColumn<double>("tick");
        QTest::addColumn<std::string>("timescale");
        QTest::addColumn<qint64>("units");
        QTest::newRow("1 ms") << 0.001 << std::string("1 ms") << qint64(1);
        QTest::newRow("10 ms") << 0.01 << std::string("10 ms") << qint64(1);
        QTest::newRow("2 ms") << 0.002 << std::string("1 ms") << qint64(2);
        QTest::newRow("0.5 ms") << 0.0005 << std::string("100 us") << qint64(5);
        QTest::newRow("1 s") << 1.0 << std::string("1 s") << qint64(1);
        QTest::newRow("250 ms") << 0.25 << std::string("10 ms") << qint64(25);
    }
    void vcdTimescale() {
        QFETCH(double, tick);
        std::int64_t units = 0;
        // The leading :: is needed because this test method has the same name and would hide the
        // free function. The call also fills units, so it has to come before the next check.
        QTEST(::vcdTimescale(tick, &units), "timescale");
        QTEST(qint64(units), "units");
    }

    // Without samples both formats keep their header, and the VCD has no time stamp at all, not
    // even a closing one.
    void emptyRecordingGivesValidEmptyFiles() {
        InstrumentTraces t(1);
        ExportSource s;
        s.channels = {{&t, 0, "A"}};
        s.lines = &t;
        QCOMPARE(written(writeCsv, s), QByteArray("tick,time,A,line\r\n"));
        const QByteArray v = written(writeVcd, s);
        QVERIFY(v.endsWith("$enddefinitions $end\n"));
        QVERIFY(!v.contains('#'));
    }

    // A destination that stops taking bytes ends the export with a failure,
    // and nothing more is offered to it.
    void aRefusingWriterFailsTheExport_data() {
        QTest::addColumn<bool>("vcd");
        QTest::newRow("CSV") << false;
        QTest::newRow("VCD") << true;
    }
    void aRefusingWriterFailsTheExport() {
        QFETCH(bool, vcd);
        Recording r;
        FullWriter out;
        QVERIFY(!(vcd ? writeVcd(out, r.source()) : writeCsv(out, r.source())));
        // Exactly one call: the first refusal must end the export at once, in either format.
        QCOMPARE(out.calls, std::size_t(1));
    }

    // Names with blanks: each run of white space, the ideographic space
    // included, is one '_' in a VCD reference.
    void vcdNamesHoldNoWhiteSpace() {
        InstrumentTraces t(1);
        ExportSource s;
        // An ideographic space and a blank stand together before D and give a single '_', while
        // the blanks at both ends vanish.
        s.channels = {{&t, 0, " A:\u3000 D F/F\t1 Q "}};
        const QByteArray v = written(writeVcd, s);
        QVERIFY2(v.contains("$var wire 1 ! A:_D_F/F_1_Q $end\n"), v.constData());
    }

    // A file that cannot be written: a Chinese message, the recording
    // untouched and any file already there left as it was.
    void unwritablePathKeepsEverything() {
        Recording r;
        QTemporaryDir dir;
        QString error;
        // The parent directories do not exist, so the file cannot be created.
        QVERIFY(!exportRecording(dir.filePath(QStringLiteral("no/such/dir/x.csv")),
                                 ExportFormat::Csv, r.source(), &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法写入文件")), qPrintable(error));
        // Here the path is an existing directory, which cannot be opened as a file.
        QVERIFY(!exportRecording(dir.path(), ExportFormat::Vcd, r.source(), &error));
        QCOMPARE(r.t.pointCount(0), 4);
        const QString ok = dir.filePath(QStringLiteral("x.vcd"));
        // The same recording still exports after two failures, so they left it usable.
        QVERIFY(exportRecording(ok, ExportFormat::Vcd, r.source(), &error));
        QFile f(ok);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so this compares the bytes on disk with the
        // writer's own output.
        QCOMPARE(f.readAll(), written(writeVcd, r.source()));
    }
};

QTEST_GUILESS_MAIN(TestTraceExport)
#include "tst_trace_export.moc"
