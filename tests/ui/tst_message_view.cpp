// The window's message memo against the core's pane: after any sequence of
// batches it shows exactly the pane's lines, including the note where lines
// were dropped, and never more.

#include "basic/message_pane.h"
#include "mainwindow/message_view_sync.h"
#include "qt_core_types.h"

#include <QPlainTextEdit>
#include <QTest>

class TestMessageView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Batches of lines appended between two flushes, on a pane keeping the
    // first 3 and the newest 5 lines.
    void memoFollowsThePane_data() {
        QTest::addColumn<QList<int>>("batches");
        QTest::newRow("one line at a time") << QList<int>(20, 1);
        QTest::newRow("head then past both limits") << QList<int>{2, 4, 3, 10, 1};
        QTest::newRow("all at once") << QList<int>{40};
        QTest::newRow("full, then one more") << QList<int>{8, 1, 1};
        QTest::newRow("tail replaced in one batch") << QList<int>{3, 6, 5, 7, 2};
        QTest::newRow("head filled exactly, then drops") << QList<int>{3, 1, 6, 4};
        QTest::newRow("empty batches") << QList<int>{0, 2, 0, 9, 0};
    }
    void memoFollowsThePane() {
        QFETCH(QList<int>, batches);
        MessagePane pane(3, 5);
        QPlainTextEdit view;
        MessageViewSync sync(pane, &view);
        sync.attach();
        int n = 0;
        for (int size : batches) {
            for (int i = 0; i < size; ++i)
                pane.appendLine(stdText(QStringLiteral("line %1").arg(++n)));
            sync.flush();
            QCOMPARE(view.toPlainText(), qtTexts(pane.lines()).join(u'\n'));
            QVERIFY(view.blockCount() <= 3 + 1 + 5);
        }
        // A clear empties the memo; the next run fills it again.
        pane.clear();
        QVERIFY(view.toPlainText().isEmpty());
        pane.appendLine("开始");
        sync.flush();
        QCOMPARE(view.toPlainText(), QStringLiteral("开始"));
    }

    void linesShowWithoutAnExplicitFlush() {
        MessagePane pane;
        QPlainTextEdit view;
        MessageViewSync sync(pane, &view);
        sync.attach();
        pane.appendLine("> 1 <");
        QTRY_COMPARE(view.toPlainText(), QStringLiteral("> 1 <"));
    }
};

QTEST_MAIN(TestMessageView)
#include "tst_message_view.moc"
