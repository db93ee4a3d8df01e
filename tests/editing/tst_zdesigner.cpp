// The designer's delayed-command queue.
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "editing/ZDesigner.h"

class TestZDesigner : public QObject
{
    Q_OBJECT

private slots:
    void queueRunsInOrderAndIgnoresEmptyNames()
    {
        ZDesigner designer;
        QSignalSpy spy(&designer, &ZDesigner::delayEvent);
        // An empty name is not queued, which is why only two events are pending below.
        designer.setDelayEvent(QString(), 1);
        designer.setDelayEvent(QStringLiteral("Open"), 2);
        designer.setDelayEvent(QStringLiteral("Create"), 3);
        QCOMPARE(designer.pendingEvents().size(), 2);
        // The events are sent later from the event loop, so the test has to wait. Each signal
        // carries the name first and then the value.
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Open"));
        QCOMPARE(spy.at(1).at(1).toInt(), 3);
    }

    void eventsWaitWhileDelaying()
    {
        ZDesigner designer;
        QSignalSpy spy(&designer, &ZDesigner::delayEvent);
        designer.setDelaying(true);
        designer.setDelayEvent(QStringLiteral("Open"), 1);
        // Two timer events pass without a signal, which shows that the event is held back. It must
        // not be lost either: it is sent once delaying ends.
        QVERIFY(waitForTimerEvents(&designer, 2));
        QCOMPARE(spy.count(), 0);
        designer.setDelaying(false);
        QTRY_COMPARE(spy.count(), 1);
    }
};

ZEKRA_TEST_MAIN(TestZDesigner)
#include "tst_zdesigner.moc"
