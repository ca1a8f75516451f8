// The editor's helps driven as a user does: right-click menus, dragging parts in
// from the palette, where new parts land, tooltips and the pin probe, the mark
// on a waiting pin, and the exported pictures.
#include "canvas/canvas_export.h"
#include "canvas/canvas_view.h"
#include "canvas/hit_test.h"
#include "core_printers.h"
#include "editor/placement.h"
#include "mainwindow/canvas_overlay.h"
#include "mainwindow/main_window.h"
#include "mainwindow/part_palette.h"
#include "render/render_style.h"
#include "window_rig.h"
#include "window_widgets.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QXmlStreamReader>

namespace {
// Separators are left out, so a test compares just the labels, in menu order. An index into
// actions() itself still counts them.
QStringList actionTexts(const QMenu *m) {
    QStringList out;
    for (const QAction *a : m->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}
} // namespace

class TestCanvasExtras : public QObject {
    Q_OBJECT

    WindowRig rig;
    // A reference to the rig's pointer and not to the window, so it follows whatever window the
    // rig holds at the time. It is bound in the initialiser, which is why rig is declared first.
    std::unique_ptr<MainWindow> &w = rig.w;
    // One directory serves the whole run, so files written by different tests and data rows lie
    // side by side and need names of their own.
    QTemporaryDir dir;

    QWidget *view() { return rig.view(); }
    Circuit &circuit() { return rig.circuit(); }
    QPoint client(const CanvasObject *o, int dx = 0, int dy = 0) { return rig.client(o, dx, dy); }
    // Brings the palette page holding the slot to the front, then reports where the row is. The
    // order matters: a list on a hidden page may not be laid out yet, and a mouse event needs a
    // row that is showing. The rectangle is in the coordinates of the list's viewport, so presses
    // have to go there and not to the list.
    QListWidget *showItem(int slot, QRect *rect) {
        QListWidgetItem *it = partPalette(w)->item(slot);
        QListWidget *list = it->listWidget();
        partPalette(w)->setCurrentWidget(list);
        *rect = list->visualItemRect(it);
        return list;
    }
    // Clicks the middle of the palette row, then reads the slot back from the circuit. The result
    // is what the click really placed, and null if it placed nothing.
    Part *clickPalette(const char *caption) {
        QRect r;
        QListWidget *list = showItem(slotOf(caption), &r);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        return circuit().slot(slotOf(caption));
    }
    // A real right click, through the window as the platform delivers it (so
    // the toolkit makes the context menu event), then the menu it opened.
    QMenu *rightClick(QPoint at) {
        // The window takes positions in its own coordinates, so the canvas point is mapped up to
        // it first.
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, view()->mapTo(w.get(), at));
        // Counts on the menu still being open when the click returns. The result is null if no
        // popup came up or if the popup is not a menu, so callers check it before use.
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    // Picks the entry by clicking its place in the open menu instead of triggering the action
    // directly, so the menu's own mouse handling is tested too.
    void choose(QMenu *menu, const QString &text) {
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // Without this return a found entry would still run into the failure below. It
                // also keeps the loop off a menu the click may have closed.
                return;
            }
        // QFAIL leaves this helper only; the calling test records the failure but carries on with
        // its next line.
        QFAIL(qPrintable(QStringLiteral("no action %1").arg(text)));
    }
    // Exports through the window's own tool and reads the file back as an image. A null image
    // stands for each kind of failure: the export was refused, or the file can't be read as a
    // picture.
    QImage exported(const QString &name) {
        const QString path = dir.filePath(name);
        // Answers the question for a file name without a dialog. The path is captured by value
        // because the stored function outlives this call.
        w->canvasTools().choosePictureFile = [path] { return path; };
        if (!w->canvasTools().exportPicture()) return QImage();
        if (name.endsWith(QStringLiteral(".png"))) return QImage(path);
        QSvgRenderer svg(path);
        if (!svg.isValid()) return QImage();
        // Drawn at one pixel per canvas unit, as the view box says.
        QImage img(svg.viewBox().size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. Without the fill, two drawings of the same SVG
        // could differ wherever it is transparent.
        img.fill(Qt::white);
        QPainter p(&img);
        svg.render(&p);
        return img;
    }

private Q_SLOTS:
    void initTestCase() { render::installFontSubstitutions(); }
    // Runs before each test and each data row, so they start from a freshly opened rig. If this
    // check fails, Qt Test skips the test's body.
    void init() { QVERIFY(rig.open()); }
    void cleanup() {
        // A failed check returns from a test at once and can leave a menu open, and an open popup
        // would take the mouse from the next test.
        if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        rig.scopes->hide();
        rig.close();
    }

    void newPartsLandApartInView() {
        const char *captions[] = {"单片机MCU", "发光二极管LED0", "发光二极管LED3", "电源正VCC",
                                  "非门1",     "与门1",          "开关K0",         "电压表"};
        for (const char *c : captions) QVERIFY(clickPalette(c));
        // The part of the canvas on show, in canvas coordinates: the scroll offset is its corner
        // and the widget's size its extent. Footprints are in the same coordinates, so they
        // compare directly.
        const QRect visible(qtPoint(w->simulator().canvas().scrollOffset()), view()->size());
        for (int i = 0; i < circuit().partCount(); ++i) {
            const QRect a = qtRect(partFootprint(circuit().partAt(i)));
            QVERIFY2(visible.contains(a), circuit().partAt(i)->name.c_str());
            // Looking only at earlier parts checks each pair once, 28 pairs for the eight parts.
            for (int j = 0; j < i; ++j)
                QVERIFY(!a.intersects(qtRect(partFootprint(circuit().partAt(j)))));
        }
    }

    void fullCanvasStillPlacesInSight() {
        std::vector<Rect> taken = {Rect(0, 0, 400, 400)};
        // The taken rectangle covers the whole area, so there is no free place to find and the
        // area's own corner is the answer.
        QCOMPARE(findFreeSpot(taken, Size(100, 100), Rect(0, 0, 400, 400)), Point(0, 0));
        // Beside the part in the way, one gap from it.
        QCOMPARE(findFreeSpot({Rect(0, 0, 100, 100)}, Size(50, 50), Rect(0, 0, 400, 400)),
                 Point(110, 10));
    }

    void dragFromPalettePlacesWhereDropped() {
        const int slot = slotOf("发光二极管LED3");
        QRect r;
        QListWidget *list = showItem(slot, &r);
        QWidget *lv = list->viewport();
        const QPoint drop(300, 200); // in the canvas's client area
        // While a button is down, Qt keeps sending the moves to the widget that was pressed. The
        // drop point is therefore given in the list's coordinates, by way of the screen, though it
        // lies over the canvas.
        const QPoint dropInList = lv->mapFromGlobal(view()->mapToGlobal(drop));
        QTest::mousePress(lv, Qt::LeftButton, {}, r.center());
        // A short move first, still close to the row, so that the drag is under way before the
        // jump to the canvas.
        QTest::mouseMove(lv, r.center() + QPoint(15, 0));
        QTest::mouseMove(lv, dropInList);
        QVERIFY(!canvasOverlay(w)->dropOutline().isNull());
        // QRect::center() rounds down in whole pixels: a rectangle 10 wide from 0 has its centre
        // at 4. The two pixels of slack absorb that, here and in the check of the placed part.
        QVERIFY((canvasOverlay(w)->dropOutline().center() - drop).manhattanLength() <= 2);
        QTest::mouseRelease(lv, Qt::LeftButton, {}, dropInList);
        Part *led = circuit().slot(slot);
        QVERIFY(led);
        // Exactly one part: the release that ends the drag must not count as a palette click as
        // well and place another.
        QCOMPARE(circuit().partCount(), 1);
        const QPoint centre = canvasView(w)->clientToCanvas(drop);
        QVERIFY((qtRect(led->body->boundsRect()).center() - centre).manhattanLength() <= 2);
        QVERIFY(canvasOverlay(w)->dropOutline().isNull());

        // Dropped back on the palette: nothing is placed.
        const int other = slotOf("发光二极管LED4");
        // lv still belongs to the list found first, so these events reach LED4's row only because
        // both LEDs are in the same list.
        list = showItem(other, &r);
        QTest::mousePress(lv, Qt::LeftButton, {}, r.center());
        QTest::mouseMove(lv, r.center() + QPoint(0, 30));
        QTest::mouseRelease(lv, Qt::LeftButton, {}, r.center() + QPoint(0, 30));
        QVERIFY(!circuit().slot(other));
    }

    void partMenuOpensAndDeletes() {
        Part *scope = clickPalette("示波器");
        QMenu *menu = rightClick(client(scope->body, 60, 30));
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), (QStringList{"打开窗口", "删除"}));
        choose(menu, QStringLiteral("打开窗口"));
        QVERIFY(rig.scopes->isVisible());

        menu = rightClick(client(scope->body, 60, 30));
        QVERIFY(menu);
        choose(menu, QStringLiteral("删除"));
        QCOMPARE(circuit().partCount(), 0);
        // Deleting the oscilloscope must also hide the window that its menu opened just before.
        QVERIFY(!rig.scopes->isVisible());
        QVERIFY(!circuit().slot(slotOf("示波器"))); // the palette places it again

        Part *led = clickPalette("发光二极管LED0");
        menu = rightClick(client(led->pins[0])); // on its pin: still the part's menu
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), QStringList{"删除"});
        // Nothing was chosen from this menu, so it is closed by hand; left open, it would swallow
        // the next click on the palette.
        menu->close();

        // The potentiometer's knob is the part too, not a wire or the canvas.
        Part *pot = clickPalette("可调电阻R");
        // The knob is a canvas object of its own, tied to the potentiometer only by knobParent, so
        // it is found by searching the canvas for the object that names this body.
        const CanvasObject *knob = nullptr;
        for (int i = 0; i < w->simulator().canvas().objectCount(); ++i)
            if (w->simulator().canvas().objectAt(i)->knobParent == pot->body)
                knob = w->simulator().canvas().objectAt(i);
        QVERIFY(knob);
        menu = rightClick(client(knob, knob->width() / 2, knob->height() / 2));
        QVERIFY(menu);
        choose(menu, QStringLiteral("删除"));
        QVERIFY(!circuit().slot(slotOf("可调电阻R")));
    }

    void wireMenuRestylesAndDeletes() {
        Part *vcc = clickPalette("电源正VCC");
        Part *led = clickPalette("发光二极管LED3");
        // An elbow has a corner only if its ends differ both in x and in y. Moving the LED away
        // gives the route the three points checked further down.
        circuit().movePartTo(led->body, 300, 150);
        Wire *c = wire(circuit(), vcc, 0, led, 0);
        const QPoint a = client(vcc->pins[0]), b = client(led->pins[0]);
        // A new wire is straight, so the point halfway between the two pins is on it.
        const QPoint mid = (a + b) / 2;
        QMenu *menu = rightClick(mid);
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), (QStringList{"直线", "肘形水平", "肘形垂直", "删除"}));
        QVERIFY(menu->actions()[0]->isChecked());
        choose(menu, QStringLiteral("肘形垂直"));
        // QCOMPARE wants the same type on both sides, hence the cast of the enumerator.
        QCOMPARE(c->style(), quint8(WireElbowVertical));
        // Right-click on the middle of the elbow's first leg.
        const QList<QPoint> route = qtPoints(c->routedPoints());
        QVERIFY(route.size() >= 3);
        menu = rightClick(canvasView(w)->canvasToClient((route[0] + route[1]) / 2));
        QVERIFY(menu);
        QVERIFY(menu->actions()[2]->isChecked());
        choose(menu, QStringLiteral("删除"));
        QCOMPARE(w->simulator().canvas().connectionCount(), 0);
    }

    void canvasMenuSelectsFitsAndExports() {
        Part *vcc = clickPalette("电源正VCC");
        Part *led = clickPalette("发光二极管LED3");
        wire(circuit(), vcc, 0, led, 0);
        // Twenty pixels in from the bottom right corner is clear of the two parts and their wire,
        // so the canvas's own menu opens.
        QMenu *menu = rightClick(QPoint(view()->width() - 20, view()->height() - 20));
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), (QStringList{"全选", "适合窗口", "导出图片"}));
        choose(menu, QStringLiteral("全选"));
        // Two parts give two selected objects: their pins, though canvas objects too, are not
        // selected with them.
        QCOMPARE(w->simulator().canvas().selectedObjectCount(), 2);
        QCOMPARE(w->simulator().canvas().selectedConnectionCount(), 1);

        circuit().movePartTo(led->body, 1500, 1200);
        menu = rightClick(QPoint(view()->width() - 20, view()->height() - 20));
        choose(menu, QStringLiteral("适合窗口"));
        QCOMPARE(qtPoint(w->simulator().canvas().scrollOffset()), QPoint(0, 0));

        const QString path = dir.filePath(QStringLiteral("menu.png"));
        w->canvasTools().choosePictureFile = [path] { return path; };
        menu = rightClick(QPoint(view()->width() - 20, view()->height() - 20));
        choose(menu, QStringLiteral("导出图片"));
        QVERIFY(!QImage(path).isNull());
    }

    void exportedPicturesHaveNoHandles_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("PNG") << "png";
        QTest::newRow("SVG") << "svg";
    }
    void exportedPicturesHaveNoHandles() {
        QFETCH(QString, suffix);
        Part *vcc = clickPalette("电源正VCC");
        // The caption decides which class the palette creates. The cast is valid only while this
        // one makes an AnodeLed, and it is needed to read lit.
        auto *led = static_cast<AnodeLed *>(clickPalette("发光二极管LED3"));
        wire(circuit(), vcc, 0, led, 0);
        w->runControl().tick(); // the LED lights: the picture shows the look of the moment
        QCOMPARE(led->lit, quint8(1));
        const QImage plain = exported(QStringLiteral("plain.") + suffix);
        QVERIFY(!plain.isNull());
        QCOMPARE(plain.size(), canvas_export::pictureRect(*canvasView(w)).size());
        w->edits().selectAll();
        // A second file name, then a comparison of size and pixels: selecting everything must
        // leave no trace in the picture.
        const QImage selected = exported(QStringLiteral("selected.") + suffix);
        QCOMPARE(selected, plain);
        // On screen the selection shows its handles, 5 by 5 black squares; the
        // picture has none where they are.
        const QPoint handle = qtPoint(handlePoint(led->body, 0));
        // Counts the black pixels in the 5 by 5 square around a point, so 25 means a complete
        // handle. A position outside the image gives an invalid colour, which does not count as
        // black.
        auto blackAround = [](const QImage &img, QPoint c) {
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    n += img.pixelColor(c + QPoint(dx, dy)) == QColor(Qt::black);
            return n;
        };
        const QImage screen = view()->grab().toImage();
        QCOMPARE(blackAround(screen, canvasView(w)->canvasToClient(handle)), 25);
        // The picture starts at the corner of pictureRect and not at the canvas origin, so that
        // corner is subtracted. The limit is under 25 rather than zero, since the part's own
        // drawing may be black there.
        QVERIFY(blackAround(selected,
                            handle - canvas_export::pictureRect(*canvasView(w)).topLeft()) < 25);
        if (suffix == u"svg") {
            QFile f(dir.filePath(QStringLiteral("plain.svg")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The reader finds errors only as it goes, so the file is read to its end before
            // asking. An error also ends the loop.
            QXmlStreamReader xml(&f);
            while (!xml.atEnd()) xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        }
        // Nothing to export is said, and writes nothing.
        circuit().removeAll();
        const QString empty = dir.filePath(QStringLiteral("empty.") + suffix);
        QString error;
        // Calls the exporter directly, so the message comes back in error and can be checked.
        QVERIFY(!canvas_export::exportPicture(*canvasView(w), empty, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(empty));
    }

    void tooltipsEverywhere() {
        for (QPushButton *b : topPanel(w)->findChildren<QPushButton *>())
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        for (int s = 0; s < PaletteSlotCount; ++s) {
            // Two line breaks mean at least three lines, the first of which begins with the
            // caption shown in the palette.
            const QString tip = partPalette(w)->item(s)->toolTip();
            QVERIFY2(tip.count(u'\n') >= 2 && tip.startsWith(partPalette(w)->itemCaption(s)),
                     qPrintable(tip));
        }
        QVERIFY(
            partPalette(w)->item(slotOf("发光二极管LED0"))->toolTip().contains("低电平 0 时点亮"));
        QVERIFY(
            partPalette(w)->item(slotOf("发光二极管LED4"))->toolTip().contains("高电平 1 时点亮"));
    }

    void pinProbeFollowsTheRun() {
        auto *mcu = clickPalette("单片机MCU");
        Part *led = clickPalette("发光二极管LED3");
        wireMcu(circuit(), McuPin::PB0, led, 0);
        const QPoint at = client(led->pins[0]);
        // The event alone is not enough: the probe also watches where the pointer is, as the last
        // step shows by moving only the cursor.
        QCursor::setPos(view()->mapToGlobal(at));
        // Sending the help event by hand avoids waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, view()->mapToGlobal(at));
        QApplication::sendEvent(view(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().startsWith(QStringLiteral("LED3 的引脚 A\n悬空")),
                 qPrintable(QToolTip::text()));
        // The program drives PB0 high: the open tip follows without a move.
        circuit().stageDigitalOut(mcu->pin(McuPin::PB0), 1);
        circuit().commitPending();
        QTRY_VERIFY2(QToolTip::text().contains(QStringLiteral("高电平 1")),
                     qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().endsWith(QStringLiteral("驱动：MCU PB0")));
        QVERIFY(probeTimer(w)->isActive());
        // Off the pin, the probe stops.
        QCursor::setPos(view()->mapToGlobal(at + QPoint(40, 40)));
        QTRY_VERIFY(!probeTimer(w)->isActive());
    }

    void waitingPinIsMarked() {
        Part *vcc = clickPalette("电源正VCC");
        const QPoint pin = client(vcc->pins[0]);
        // Takes a new picture on each call and looks at one pixel, a ring's radius to the right of
        // the pin. The limits accept a red softened by smoothing. The first check, before the
        // click, proves that nothing else there is red.
        auto red = [&] {
            const QImage img = view()->grab().toImage();
            const QColor c = img.pixelColor(pin + QPoint(CanvasOverlay::RingRadius, 0));
            return c.red() > 180 && c.green() < 80 && c.blue() < 80;
        };
        QVERIFY(!red());
        QTest::mouseClick(view(), Qt::LeftButton, {}, pin);
        QCOMPARE(w->editing().pendingCount(), 1);
        QVERIFY(red());
        QTest::keyClick(canvasView(w), Qt::Key_Escape);
        QCOMPARE(w->editing().pendingCount(), 0);
        QVERIFY(!red());
    }
};

QTEST_MAIN(TestCanvasExtras)
#include "tst_canvas_extras.moc"
