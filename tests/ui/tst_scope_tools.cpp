// The scope window's measuring tools on the d_divider example, driven with
// real mouse events: labels, clicking an edge to find its program line,
// cursors and measurements, zoom, roll, trigger, paging after Stop, export.

#include "circuit_fixture.h"
#include "document/dps_reader.h"
#include "document/text_files.h"
#include "instruments/scope_window.h"
#include "instruments/trace_plot.h"
#include "mainwindow/main_window.h"
#include "qt_core_types.h"
#include "window_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The main window holding the example, its program in the editor, and the
// oscilloscope window wired to it as the program wires them.
struct Divider {
    ManualClock clock;
    MainWindow main{&clock};
    Simulator &sim = main.simulator();
    InstrumentTraces &t = sim.scopeTraces();
    OscilloscopeWindow scope{sim};
    QStringList program;

    Divider() {
        const QString base = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/d_divider");
        sim.skipCalibration();
        if (!loadDocument(base + QStringLiteral(".dps"), sim.circuit()).ok()) qFatal("no example");
        QByteArray bytes;
        QString error;
        readWholeFile(base + QStringLiteral(".txt"), &bytes, &error);
        program = decodeProgramText(bytes);
        programEditor(main)->setPlainText(program.join(u'\n'));
        main.setSecondaryWindows(nullptr, nullptr, &scope, nullptr);
        scope.show();
        sim.run(stdTexts(program));
    }
    void capture(int ticks) {
        QTest::mouseClick(scope.runButton, Qt::LeftButton);
        runTicks(sim, ticks);
        scope.refresh();
    }
    void stop() { QTest::mouseClick(scope.stopButton, Qt::LeftButton); }
    // The middle of band `band`'s height at position `pos`'s column.
    QPoint at(int band, qint64 pos) const {
        const ChartGeometry g = scope.canvas->chartGeometry();
        return {g.xFor(double(pos)) + 1, (g.bandTop(band) + g.bandBottom(band)) / 2};
    }
    QString cell(int row, const char *header) const {
        for (int c = 0; c < scope.measureTable->columnCount(); ++c)
            if (scope.measureTable->horizontalHeaderItem(c)->text() == QString::fromUtf8(header))
                return scope.measureTable->item(row, c)->text();
        return QStringLiteral("no column");
    }
};
} // namespace

class TestScopeTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The windows remember the user's choices; every test starts without any.
    void init() { QSettings().clear(); }

    void tracesAreNamedAfterTheirNets() {
        Divider d;
        const QStringList labels = d.scope.canvas->labels();
        QCOMPARE(labels.value(0), QStringLiteral("A: PB1"));
        QCOMPARE(labels.value(1), QStringLiteral("B: D F/F 1 Q"));
        QCOMPARE(labels.value(2), QStringLiteral("C: D F/F 2 Q"));
        QCOMPARE(labels.value(3), QStringLiteral("D: 未连接"));
        QCOMPARE(d.scope.measureTable->verticalHeaderItem(0)->text(), labels[0]);
    }

    // The clock rises at position 27: the tick before ran line 20, PORTB 2.
    void clickingAnEdgeSelectsThePortbLineThatMadeIt() {
        Divider d;
        d.capture(90);
        QTest::mouseClick(d.scope.canvas, Qt::LeftButton, {}, d.at(0, 27));
        QCOMPARE(programEditor(d.main)->textCursor().selectedText(),
                 QStringLiteral("20 REM \"PORTB 2\""));
        QVERIFY2(d.scope.readout->text().contains(QStringLiteral("第 27 拍")),
                 qPrintable(d.scope.readout->text()));
        QVERIFY(d.scope.readout->text().contains(QStringLiteral("由第 8 行产生")));
        // The falling edge at 39 was made by PORTB 0.
        QTest::mouseClick(d.scope.canvas, Qt::LeftButton, {}, d.at(0, 39));
        QCOMPARE(programEditor(d.main)->textCursor().selectedText(),
                 QStringLiteral("40 REM \"PORTB 0\""));
        // A point away from any edge names the line its own tick ran: the WAIT.
        QTest::mouseClick(d.scope.canvas, Qt::LeftButton, {}, d.at(0, 33));
        QVERIFY(d.scope.readout->text().contains(QStringLiteral("此拍执行第 9 行")));
    }

    void cursorsAndMeasurementsReadTheClock() {
        Divider d;
        d.capture(90);
        QTest::mouseClick(d.scope.cursorBox, Qt::LeftButton, {},
                          QPoint(6, d.scope.cursorBox->height() / 2));
        QVERIFY(d.scope.view().cursorsShown());
        // Drag each cursor onto a rising edge of the clock.
        const int y = d.at(0, 0).y();
        for (auto [which, to] : {std::pair{0, qint64(27)}, std::pair{1, qint64(52)}}) {
            const QPoint from(d.scope.canvas->xOf(d.scope.view().cursor(which)), y);
            QTest::mousePress(d.scope.canvas, Qt::LeftButton, {}, from);
            QTest::mouseMove(d.scope.canvas, d.at(0, to));
            QTest::mouseRelease(d.scope.canvas, Qt::LeftButton, {}, d.at(0, to));
            QCOMPARE(d.scope.view().cursor(which), to);
        }
        QVERIFY2(d.scope.readout->text().contains(QStringLiteral("差：25 拍 (25 ms)")),
                 qPrintable(d.scope.readout->text()));
        QCOMPARE(d.cell(0, "光标1"), QStringLiteral("1"));
        QCOMPARE(d.cell(1, "光标1"), QStringLiteral("1"));
        d.scope.setMeasureRange(ScopeWindow::Range::Whole);
        QCOMPARE(d.cell(0, "周期"), QStringLiteral("25 ms"));
        QCOMPARE(d.cell(0, "频率"), QStringLiteral("40 Hz"));
        QCOMPARE(d.cell(0, "占空比"), QStringLiteral("48 %"));
        QCOMPARE(d.cell(0, "高电平时间"), QStringLiteral("12 ms"));
        QCOMPARE(d.cell(1, "周期"), QStringLiteral("50 ms"));
        QCOMPARE(d.cell(3, "周期"), QStringLiteral("—"));
        // Cursors on neighbouring rising edges hold one whole period.
        d.scope.setMeasureRange(ScopeWindow::Range::Cursors);
        QCOMPARE(d.cell(0, "上升沿"), QStringLiteral("2"));
        QCOMPARE(d.cell(0, "下降沿"), QStringLiteral("1"));
        QCOMPARE(d.cell(0, "周期"), QStringLiteral("25 ms"));
    }

    void zoomAndRollPlaceTheRange() {
        Divider d;
        d.scope.setPageWidth(20);
        d.capture(250);
        QCOMPARE(d.t.axisMinimum(), qint64(240));
        QCOMPARE(d.t.axisMaximum(), qint64(260));
        d.scope.setRollMode(true);
        runTicks(d.sim, 7);
        d.scope.refresh();
        QCOMPARE(d.t.axisMaximum(), qint64(257));
        d.scope.setPageWidth(ScopeView::Whole);
        QCOMPARE(d.t.axisMinimum(), qint64(0));
        QCOMPARE(d.t.axisMaximum(), qint64(257));
        d.stop();
        d.scope.setPageWidth(100);
        QCOMPARE(d.t.axisMaximum() - d.t.axisMinimum(), qint64(100));
    }

    // Zooming from a page far wider than the recording down to 20 points
    // used to show ticks 49990 to 50010 of a 1000-tick recording: nothing.
    void zoomingKeepsThePageOnTheRecording() {
        Divider d;
        d.capture(1000);
        d.stop();
        QComboBox *zoom = d.scope.zoomBox;
        zoom->setFocus();
        while (zoom->currentData().toLongLong() != 100000) {
            QTest::keyClick(zoom, Qt::Key_Down);
            // Every step shows recorded points.
            QVERIFY(d.t.axisMinimum() < 1000);
        }
        QCOMPARE(d.t.axisMinimum(), qint64(0));
        QTest::keyClick(zoom, Qt::Key_Home);
        QCOMPARE(d.scope.view().pageWidth(), qint64(20));
        // The middle of what the wide page showed of the recording.
        QCOMPARE(d.t.axisMinimum(), qint64(490));
        QCOMPARE(d.t.axisMaximum(), qint64(510));
        // From a page at the end, zooming out never passes the last point.
        d.scope.setPageWidth(20);
        QTest::keyClick(d.scope.ScrollBar, Qt::Key_End);
        QTest::keyClick(zoom, Qt::Key_Down);
        QCOMPARE(d.t.axisMaximum(), qint64(1000));
    }

    // A capture stopped and started again is one recording with a break: the
    // chart marks it and a click on it says what it is.
    void aBreakIsMarkedAndExplained() {
        Divider d;
        d.capture(60);
        d.stop();
        runTicks(d.sim, 5);
        d.capture(30);
        QCOMPARE(d.t.breaks(), std::vector<int>{60});
        d.stop();
        d.scope.setPageWidth(100);
        const QPoint at = d.at(0, 60);
        const QImage chart = d.scope.canvas->grab().toImage();
        const ChartGeometry g = d.scope.canvas->chartGeometry();
        const int x = g.xFor(60.5);
        int marked = 0;
        for (int y = g.plot.top(); y <= g.plot.bottom(); ++y)
            marked += chart.pixelColor(x, y) == QColor(200, 200, 200);
        QVERIFY2(marked > g.plot.height() / 4, qPrintable(QString::number(marked)));
        QTest::mouseClick(d.scope.canvas, Qt::LeftButton, {}, at);
        QVERIFY2(d.scope.readout->text().contains(QStringLiteral("没有采集")),
                 qPrintable(d.scope.readout->text()));
    }

    void singleTriggerStopsOnAFullPage() {
        Divider d;
        d.capture(10);
        d.scope.triggerTrace->setCurrentIndex(2); // the second divider's Q
        d.scope.triggerSingle->setChecked(true);
        QTest::mouseClick(d.scope.triggerBox, Qt::LeftButton, {},
                          QPoint(6, d.scope.triggerBox->height() / 2));
        runTicks(d.sim, 100); // its first rise is at 104
        d.scope.refresh();
        QVERIFY(d.t.capturing());
        QCOMPARE(d.scope.view().triggeredAt(), qint64(104));
        QCOMPARE(d.t.axisMinimum(), qint64(94)); // the trigger a tenth into the page
        runTicks(d.sim, 100);
        d.scope.refresh();
        QVERIFY(!d.t.capturing());
        QVERIFY(d.scope.runButton->isEnabled());
        QCOMPARE(d.t.axisMinimum(), qint64(94));
    }

    void scrollArrowsMoveOnePageAfterStop() {
        Divider d;
        d.capture(350);
        d.stop();
        QCOMPARE(d.t.axisMinimum(), qint64(300));
        // The left arrow of the bar, clicked.
        QTest::mouseClick(d.scope.ScrollBar, Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(d.t.axisMinimum(), qint64(200));
        QCOMPARE(d.t.axisMaximum(), qint64(300));
    }

    void opensBesideTheMainWindowAndRemembersItsPlace() {
        Divider d;
        d.scope.hide();
        QSettings().clear(); // hiding it kept its place: start as on a first run
        d.main.move(40, 30);
        d.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.main));
        OscilloscopeWindow other(d.sim);
        other.rememberPlaceBeside(&d.main);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Whatever room the screen leaves, the main window's buttons stay free.
        const QRect buttons(d.main.geometry().topLeft(), QSize(d.main.width(), 45));
        QVERIFY(!other.frameGeometry().intersects(buttons));
        other.move(123, 234);
        other.hide();
        OscilloscopeWindow again(d.sim);
        again.rememberPlaceBeside(&d.main);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.pos(), QPoint(123, 234));
    }

    void exportKeepsTheRecordingWhenTheFileCannotBeWritten() {
        Divider d;
        d.capture(50);
        QString error;
        QVERIFY(!d.scope.exportTo(QStringLiteral("/nonexistent/dir/x.csv"),
                                  ScopeWindow::Export::Csv, &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法写入文件")), qPrintable(error));
        QVERIFY(!d.scope.exportTo(QStringLiteral("/nonexistent/dir/x.png"),
                                  ScopeWindow::Export::Png, &error));
        QCOMPARE(d.t.pointCount(0), 50);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("scope.png"));
        QVERIFY(d.scope.exportTo(png, ScopeWindow::Export::Png, &error));
        QCOMPARE(QImage(png).size(), d.scope.size());
        const QString csv = dir.filePath(QStringLiteral("scope.csv"));
        QVERIFY(d.scope.exportTo(csv, ScopeWindow::Export::Csv, &error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith("tick,time,A: PB1,B: D F/F 1 Q"));
    }
};

QTEST_MAIN(TestScopeTools)
#include "tst_scope_tools.moc"
