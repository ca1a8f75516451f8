// The window speaks Chinese in its message boxes too: the toolkit's standard
// buttons and file dialogs, and the reasons the system or the XML reader give
// for a file that cannot be read.
#include "circuit_fixture.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/main_window.h"
#include "qt_core_types.h"
#include "window_widgets.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The text of the next message box, which is then closed.
void readNextBox(QString *text) {
    QTimer::singleShot(20, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            readNextBox(text);
            return;
        }
        *text = box->text();
        box->done(0);
    });
}

bool hasEnglishWords(const QString &s) {
    // Words of four or more Latin letters; names such as XML or the path's
    // own folder names are left out by the callers.
    return s.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}")));
}
} // namespace

class TestChineseTexts : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() {
        // Installed by the set-up script; without it the dialogs are English.
        QVERIFY(chinese_reasons::installToolkitTranslation(*qApp));
    }

    void standardButtonsAndFileDialogsAreChinese() {
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog d(nullptr, QString(), dir.path());
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel *l : d.findChildren<QLabel *>()) labels << l->text();
        for (const QPushButton *b : d.findChildren<QPushButton *>()) labels << b->text();
        QVERIFY2(labels.contains(QStringLiteral("取消")), qPrintable(labels.join(u'|')));
        QVERIFY2(!labels.join(u' ').contains(QStringLiteral("Look in")),
                 qPrintable(labels.join(u'|')));
    }

    void reasonsAreChinese_data() {
        QTest::addColumn<QString>("english");
        QTest::newRow("missing file") << "无法打开文件 /x/a.dps：No such file or directory";
        QTest::newRow("denied") << "无法写入文件 /x/a.csv：Permission denied";
        QTest::newRow("disk full") << "无法保存：No space left on device";
        QTest::newRow("truncated XML")
            << "文件不是格式正确的XML文档（第3行第1列）：Premature end of document.";
        QTest::newRow("garbage")
            << "文件不是格式正确的XML文档（第1行第1列）：Encountered incorrectly encoded content.";
        QTest::newRow("mismatch") << "（第2行第9列）：Opening and ending tag mismatch.";
    }
    void reasonsAreChinese() {
        QFETCH(QString, english);
        QString chinese = chinese_reasons::translate(english);
        QVERIFY2(!hasEnglishWords(chinese.remove(QStringLiteral("XML"))), qPrintable(chinese));
    }

    // What the student sees opening a file that is gone, garbage or cut short.
    void openingABadFileExplainsInChinese_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00\x01garbage\x80\x81", 13);
        QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\r\n<DOC>\r\n  <PARTS>");
    }
    void openingABadFileExplainsInChinese() {
        QFETCH(QByteArray, content);
        static int made = 0;
        const QString path = dir.filePath(QStringLiteral("坏%1.dps").arg(++made));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ManualClock clock;
        MainWindow w(&clock);
        QString text;
        readNextBox(&text);
        w.document().loadFrom(stdText(path));
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(!hasEnglishWords(text.remove(dir.path()).remove(QStringLiteral("XML"))),
                 qPrintable(text));
        w.simulator().circuit().removeAll();
    }
};

QTEST_MAIN(TestChineseTexts)
#include "tst_chinese_texts.moc"
