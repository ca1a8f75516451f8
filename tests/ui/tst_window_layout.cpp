// The right-hand column as a student reads it, at the default size and on a
// common laptop screen: program lines, the speed control, the findings, the
// message pane and the variables panel show their texts whole, and the
// column grows with the window. A click on a finding selects its line.
#include "circuit_fixture.h"
#include "instruments/scope_window.h"
#include "mainwindow/findings_list.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/variables_panel.h"
#include "render/render_style.h"
#include "window_rig.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {
// Names A..E, waits and calls a subroutine: every kind of row the panel shows.
const QString Program = QStringLiteral("0 REM \"VAREDUD\"\n"
                                       "10 REM \"A = 1\"\n"
                                       "20 REM \"B = A + 1\"\n"
                                       "30 REM \"C = B + 1\"\n"
                                       "40 REM \"D = C + 1\"\n"
                                       "50 REM \"E = D + 1\"\n"
                                       "60 REM \"GOSUB 100\"\n"
                                       "70 REM \"GOTO 60\"\n"
                                       "100 REM \"IF PIND AND 4 THEN 110\"\n"
                                       "110 REM \"WAIT 500\"\n"
                                       "120 REM \"RETURN\"");

// A widget's rectangle in its window.
QRect inWindow(const QWidget *w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}
} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
    WindowRig rig;

    // Widths of the column's parts, to compare two window sizes.
    struct Widths {
        int canvas, editor, findings, variables;
    };
    Widths widths() const {
        return {canvasView(rig.w)->width(), programEditor(rig.w)->width(),
                findingsList(rig.w)->width(), variablesPanel(rig.w)->width()};
    }

    // Everything the student needs reads whole at the window's current size.
    void checkReadable() {
        MainWindow &w = *rig.w;
        // The longest program line of the shipped examples but one (a tune).
        const QString line = QStringLiteral("40 REM \"IF PIND AND 4 THEN 30\"  ");
        const int textWidth = programEditor(w)->viewport()->width();
        QVERIFY2(programEditor(w)->fontMetrics().horizontalAdvance(line) <= textWidth,
                 qPrintable(QString::number(textWidth)));

        // The speed box shows its longest choice and lies inside the window.
        const int widest =
            speedBox(w)->fontMetrics().horizontalAdvance(QStringLiteral("每秒 1000 拍"));
        QVERIFY2(speedBox(w)->width() >= widest + 20,
                 qPrintable(QString::number(speedBox(w)->width())));
        QVERIFY(w.rect().contains(inWindow(speedBox(w))));
        QVERIFY(speedBox(w)->isVisible());

        // The variables panel: whole names, whole wait cells, every listed row.
        VariablesPanel *p = variablesPanel(w);
        const QFontMetrics fm = p->fontMetrics();
        QVERIFY(p->columnWidth(0) >= fm.horizontalAdvance(QStringLiteral("GOSUB 返回行")) + 6);
        QVERIFY2(p->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("WAIT，剩 500 拍")) + 6,
                 qPrintable(QString::number(p->columnWidth(1))));
        int lastShown = -1;
        for (int r = 0; r < p->rowCount(); ++r)
            if (!p->isRowHidden(r)) lastShown = r;
        QVERIFY(lastShown >= 0);
        QCOMPARE(p->item(lastShown, 0)->text(), QStringLiteral("E"));
        const QRect last = p->visualItemRect(p->item(lastShown, 1));
        QVERIFY2(p->viewport()->rect().contains(last),
                 qPrintable(QStringLiteral("%1 rows, viewport %2")
                                .arg(lastShown)
                                .arg(p->viewport()->height())));
        QCOMPARE(p->verticalScrollBar()->value(), 0);

        // Each finding reads whole: wrapped, never cut at the right.
        QListWidget *f = findingsList(w);
        QVERIFY(f->isVisible() && f->count() > 0);
        const QRect item = f->visualItemRect(f->item(0));
        QVERIFY(item.width() <= f->viewport()->width());
        const QRect needed = f->fontMetrics().boundingRect(QRect(0, 0, item.width() - 8, 10000),
                                                           Qt::TextWordWrap, f->item(0)->text());
        QVERIFY2(item.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(item.height()).arg(needed.height())));
        QVERIFY(f->width() >= 250);

        // PRINT output reads on one line; longer run messages wrap rather than
        // hide their end.
        QVERIFY(messageView(w)->viewport()->width() >=
                messageView(w)->fontMetrics().horizontalAdvance(QStringLiteral("> -32768 <")));
        QCOMPARE(messageView(w)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

private Q_SLOTS:
    void initTestCase() {
        render::installFontSubstitutions();
        QStandardPaths::setTestModeEnabled(true); // the scope keeps its place in settings
    }
    void init() {
        QVERIFY(rig.open());
        place(rig.circuit(), "单片机MCU");
        wireMcu(rig.circuit(), McuPin::PB0, place(rig.circuit(), "发光二极管LED3"), 0);
    }
    void cleanup() { rig.close(); }

    void columnReadsWholeAndGrowsWithTheWindow() {
        MainWindow &w = *rig.w;
        QCOMPARE(w.size(), QSize(828, 589));
        // A finding to read, on the last line.
        programEditor(w)->setPlainText(Program + QStringLiteral("\n130 REM \"PORTB = 1\""));
        w.runControl().chooseTickRate(1000);
        QTest::mouseClick(runButton(w), Qt::LeftButton);
        QTRY_VERIFY(w.simulator().regs().vars[4] == 5 && w.simulator().regs().waiting);
        w.debugger().refresh(true);
        checkReadable();
        const Widths small = widths();
        QVERIFY2(small.canvas >= 300, qPrintable(QString::number(small.canvas)));

        w.resize(1366, 768);
        QTRY_COMPARE(w.size(), QSize(1366, 768));
        w.debugger().refresh(true);
        checkReadable();
        const Widths large = widths();
        // Every part of the column takes a share of the new width, as does the canvas.
        QVERIFY(large.canvas > small.canvas + 100);
        QVERIFY(large.editor > small.editor + 100);
        QVERIFY(large.findings > small.findings + 100);
        QVERIFY(large.variables > small.variables + 30);
    }

    void clickOnAFindingSelectsItsLine() {
        MainWindow &w = *rig.w;
        programEditor(w)->setPlainText(
            QStringLiteral("0 REM \"VAREDUD\"\n说明\n10 REM \"PORTB = 1\"\n20 REM \"END\""));
        checkTimer(w)->setInterval(0);
        QTRY_COMPARE(findingsList(w)->item(0)->data(FindingsList::EditorLineRole).toInt(), 3);
        QVERIFY(findingsList(w)->item(0)->text().startsWith(QStringLiteral("第 3 行：")));
        programEditor(w)->moveCursor(QTextCursor::Start);
        const QRect r = findingsList(w)->visualItemRect(findingsList(w)->item(0));
        QTest::mouseClick(findingsList(w)->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(programEditor(w)->textCursor().blockNumber(), 2);
        QCOMPARE(programEditor(w)->textCursor().selectedText(),
                 QStringLiteral("10 REM \"PORTB = 1\""));
        QVERIFY(programEditor(w)->hasFocus());

        // A program without faults says so instead of an empty box.
        programEditor(w)->setPlainText(QStringLiteral("0 REM \"VAREDUD\"\n10 REM \"END\""));
        QTRY_COMPARE(findingsList(w)->item(0)->data(FindingsList::EditorLineRole).toInt(), 0);
        QCOMPARE(findingsList(w)->count(), 1);
    }

    // The first lesson's circuit lies far from the origin and is about as
    // wide as the canvas at the default size: opened, it starts at the view's
    // left edge, both parts and the wire between them in view.
    void openedCircuitIsInView() {
        MainWindow &w = *rig.w;
        rig.ui.openFrom = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/blink.dps");
        QTest::mouseClick(openButton(w), Qt::LeftButton);
        QCOMPARE(rig.circuit().partCount(), 2);
        const QRect view = rig.view()->rect();
        for (int i = 0; i < rig.circuit().partCount(); ++i) {
            const CanvasObject *body = rig.circuit().partAt(i)->body;
            QVERIFY2(view.contains(rig.client(body)), rig.circuit().partAt(i)->name.c_str());
        }
        const Canvas &canvas = w.simulator().canvas();
        QCOMPARE(canvas.connectionCount(), 1);
        const QRect wire = qtRect(canvas.connectionAt(0)->boundsRect());
        QVERIFY(
            view.contains(QRect(qtPoint(canvas.canvasToClient(corePoint(wire.topLeft()))),
                                qtPoint(canvas.canvasToClient(corePoint(wire.bottomRight()))))));
        // New shows the empty canvas from its origin again.
        QTest::mouseClick(newButton(w), Qt::LeftButton);
        QCOMPARE(canvasView(w)->horizontalScrollBar()->value(), 0);
        QCOMPARE(canvasView(w)->verticalScrollBar()->value(), 0);
    }

    // With no room beside the window, the scope opens over the canvas and
    // stops short of the editor, whose line a click on an edge selects.
    void scopeOpensClearOfTheEditor() {
        MainWindow &w = *rig.w;
        QSettings().remove(QStringLiteral("oscilloscopeWindow/geometry"));
        OscilloscopeWindow scope(w.simulator());
        scope.rememberPlaceBeside(&w, editorPanel(w));
        w.move(w.screen()->availableGeometry().topLeft());
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY(screen.width() < w.frameGeometry().width() + 8 + scope.frameGeometry().width());
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        const int editorLeft = editorPanel(w)->mapToGlobal(QPoint(0, 0)).x();
        QVERIFY2(
            scope.frameGeometry().right() < editorLeft,
            qPrintable(
                QStringLiteral("%1 >= %2").arg(scope.frameGeometry().right()).arg(editorLeft)));
        // Below the button row, so the run buttons stay in reach.
        QVERIFY(scope.geometry().top() >= topPanel(w)->mapToGlobal(QPoint(0, 0)).y() + 40);
        scope.hide();
        QSettings().remove(QStringLiteral("oscilloscopeWindow/geometry"));
    }

    // The delete question names what it removes; its frame shows the whole title.
    void deleteQuestionFitsItsTitle() {
        DeletePartDialog &d = *rig.deletePart;
        const int designed = d.width();
        const QString title = QStringLiteral("删除2个元件和3条连线");
        d.setWindowTitle(title);
        QFont f = QApplication::font();
        f.setPointSizeF(std::max(f.pointSizeF(), 11.0));
        QVERIFY(d.width() >= QFontMetrics(f).horizontalAdvance(title) + 100);
        d.setWindowTitle(QStringLiteral("删除元件"));
        QCOMPARE(d.width(), designed);
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
