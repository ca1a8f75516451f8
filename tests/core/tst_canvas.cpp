#include "canvas/flowchart.h"

#include <QTest>

class TestCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smoke() {
        TdxCustomFlowChart fc;
        QCOMPARE(fc.ObjectCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestCanvas)
#include "tst_canvas.moc"
