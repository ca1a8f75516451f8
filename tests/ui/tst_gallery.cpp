// Writes the review sheet of every part drawing next to the test binary, and
// the palette icons beside it, so a reviewer can look at them at a glance.
#include "render/gallery.h"
#include "render/palette_icons.h"

#include "circuit/catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <set>

class TestGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesGallery() {
        const QImage sheet = render::renderPartGallery();
        QVERIFY(!sheet.isNull());
        const QString path =
            QDir(QCoreApplication::applicationDirPath()).filePath("render_gallery.png");
        QVERIFY(sheet.save(path));
        qInfo("gallery: %s", qPrintable(path));
    }

    void everyPaletteIconExists() {
        std::set<int> icons;
        for (const PaletteItem &item : PaletteItems) icons.insert(item.icon);
        const int cols = 10;
        QImage sheet(cols * 44, int((icons.size() + cols - 1) / cols) * 44, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        int i = 0;
        for (int icon : icons) {
            const QPixmap pm = render::paletteIcon(icon);
            QVERIFY2(!pm.isNull(), qPrintable(QString::number(icon)));
            QCOMPARE(pm.size(), QSize(38, 38));
            // Something must be drawn on it.
            const QImage img = pm.toImage();
            int opaque = 0;
            for (int y = 0; y < 38; ++y)
                for (int x = 0; x < 38; ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
            QVERIFY2(opaque > 12, qPrintable(QString::number(icon)));
            p.drawPixmap((i % cols) * 44 + 3, (i / cols) * 44 + 3, pm);
            ++i;
        }
        p.end();
        QVERIFY(render::paletteIcon(99).isNull());
        sheet.save(QDir(QCoreApplication::applicationDirPath()).filePath("palette_icons.png"));
    }
};

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
