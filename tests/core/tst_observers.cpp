// Several parties hear the same news, each removes only its own listener, and
// a listener that (un)subscribes while the news is told neither crashes nor
// changes who hears this round.
#include "base/observers.h"
#include "circuit_fixture.h"
#include "document/document_state.h"
#include "editor/edit_history.h"
#include "editor/editing.h"

#include <QtTest>

#include <memory>
#include <optional>

class ObserversTest : public QObject {
    Q_OBJECT
private slots:
    void everyPartyHearsAndLeavesAlone() {
        Observers<int> news;
        QList<int> a, b;
        Subscription sa = news.add([&](int v) { a << v; });
        {
            const Subscription sb = news.add([&](int v) { b << v; });
            news.notify(1);
        }
        news.notify(2);
        sa.reset();
        news.notify(3);
        QCOMPARE(a, QList<int>({1, 2}));
        QCOMPARE(b, QList<int>({1}));
        QVERIFY(news.empty());
        QVERIFY(!sa.active());
    }

    void unsubscribingDuringNotification() {
        Observers<> news;
        int first = 0, second = 0, third = 0;
        std::optional<Subscription> s2;
        Subscription s3;
        // The first listener drops the second and itself and adds a third.
        std::optional<Subscription> s1;
        s1 = news.add([&] {
            ++first;
            s2.reset();
            s3 = news.add([&] { ++third; });
            s1.reset();
        });
        s2 = news.add([&] { ++second; });
        news.notify();
        QCOMPARE(first, 1);
        QCOMPARE(second, 0); // removed before its turn
        QCOMPARE(third, 0);  // added during the round: hears the next one
        news.notify();
        QCOMPARE(first, 1);
        QCOMPARE(third, 1);
    }

    void nestedNotificationAndMovedSubscription() {
        Observers<> news;
        int calls = 0;
        Subscription kept;
        Subscription s = news.add([&] {
            if (++calls == 1) news.notify(); // told again from inside
        });
        kept = std::move(s);
        QVERIFY(!s.active());
        news.notify();
        QCOMPARE(calls, 2);
        s.reset(); // the moved-from one removes nothing
        news.notify();
        QCOMPARE(calls, 3);
    }

    void subscriptionMayOutliveTheList() {
        Subscription s;
        {
            Observers<> news;
            s = news.add([] {});
            QVERIFY(s.active());
        }
        QVERIFY(!s.active());
        s.reset(); // nothing left to remove from
    }

    void coreNewsReachesEveryParty() {
        // The wiring step forgets its pending pin when parts go, whoever else
        // listens to the same circuit.
        Circuit circuit;
        Editing editing(circuit);
        int removed = 0;
        const Subscription other = circuit.partsRemoved.add([&] { ++removed; });
        auto *vcc = place(circuit, "电源正VCC");
        editing.mouseUp(Point(vcc->pins[0]->left(), vcc->pins[0]->top()), nullptr);
        QCOMPARE(editing.pendingCount(), 1);
        circuit.removeAll();
        QCOMPARE(removed, 1);
        QCOMPARE(editing.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(ObserversTest)
#include "tst_observers.moc"
