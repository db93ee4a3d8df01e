// The self-deleting worker thread: where task and completion run, what travels between them,
// and waiting for the workers at shutdown.
#include "ZekraTestMain.h"

#include "runtime/ZThread.h"

#include <QAtomicInt>
#include <QPointer>

#include <memory>

namespace {
// What one thread saw, filled in by its task and its completion.
struct Record
{
    QThread *taskThread = nullptr;
    ZThread *taskObject = nullptr;
    QThread *doneThread = nullptr;
    ZThread *doneObject = nullptr;
    QVariant doneValue;
    int doneCalls = 0;
};

ZThread *startRecorded(Record *record, const QVariant &value, unsigned long sleepMs = 0)
{
    return new ZThread(
        [record, value, sleepMs](ZThread *thread) {
            record->taskThread = QThread::currentThread();
            record->taskObject = thread;
            if (sleepMs) // a task that takes this long, on the worker thread
                QThread::msleep(sleepMs);
            if (value.isValid())
                thread->setResult(value);
        },
        [record](ZThread *thread) {
            record->doneThread = QThread::currentThread();
            record->doneObject = thread;
            record->doneValue = thread->result();
            ++record->doneCalls;
        },
        nullptr);
}
} // namespace

class TestZThread : public QObject
{
    Q_OBJECT

private slots:
    void taskOnWorkerCompletionOnCreator();
    void emptyFunctions_data();
    void emptyFunctions();
    void twoThreadsKeepTheirOwnValues();
    void waitForAllRunsPendingCompletions();
    void parentDeletedWhileRunning();
    void completionSurvivesDeferredDeletes();
};

void TestZThread::taskOnWorkerCompletionOnCreator()
{
    Record record;
    QPointer<ZThread> thread = startRecorded(&record, 42);
    QVERIFY(thread);
    QTRY_COMPARE(record.doneCalls, 1);
    QVERIFY(record.taskThread && record.taskThread != qApp->thread());
    QCOMPARE(record.doneThread, qApp->thread());
    QCOMPARE(record.doneValue, QVariant(42));
    QCOMPARE(record.doneObject, record.taskObject);
    // Deleted without any call by the creator.
    QTRY_VERIFY(thread.isNull());
    QCOMPARE(record.doneCalls, 1);
}

void TestZThread::emptyFunctions_data()
{
    QTest::addColumn<bool>("withTask");
    QTest::addColumn<bool>("withDone");
    QTest::newRow("task sets nothing") << true << true;
    QTest::newRow("no task") << false << true;
    QTest::newRow("no completion") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestZThread::emptyFunctions()
{
    QFETCH(bool, withTask);
    QFETCH(bool, withDone);
    auto taskRan = std::make_shared<QAtomicInt>(0);
    auto doneValue = std::make_shared<QVariant>(QStringLiteral("not run"));
    ZThread::Function task;
    if (withTask)
        task = [taskRan](ZThread *) { taskRan->storeRelease(1); };
    ZThread::Function done;
    if (withDone)
        done = [doneValue](ZThread *thread) { *doneValue = thread->result(); };
    QPointer<ZThread> thread = new ZThread(task, done, nullptr);
    QTRY_VERIFY(thread.isNull());
    QCOMPARE(taskRan->loadAcquire(), withTask ? 1 : 0);
    if (withDone)
        QVERIFY(!doneValue->isValid());
    else
        QCOMPARE(*doneValue, QVariant(QStringLiteral("not run")));
}

void TestZThread::twoThreadsKeepTheirOwnValues()
{
    // The first thread finishes last, so its completion comes second.
    Record first;
    Record second;
    QPointer<ZThread> a = startRecorded(&first, QStringLiteral("first"), 150);
    QPointer<ZThread> b = startRecorded(&second, QStringLiteral("second"));
    QTRY_VERIFY(first.doneCalls == 1 && second.doneCalls == 1);
    QCOMPARE(first.doneValue, QVariant(QStringLiteral("first")));
    QCOMPARE(second.doneValue, QVariant(QStringLiteral("second")));
    QCOMPARE(first.doneObject, first.taskObject);
    QCOMPARE(second.doneObject, second.taskObject);
    QVERIFY(first.taskObject != second.taskObject);
    QVERIFY(first.taskThread != second.taskThread);
    QTRY_VERIFY(a.isNull() && b.isNull());
}

void TestZThread::waitForAllRunsPendingCompletions()
{
    // Shutdown with workers still running and a completion that starts another worker: all
    // completions run once, on this thread, before waitForAll returns, and every object is
    // gone. No event loop runs in between.
    Record slow;
    Record fast;
    Record starter;
    Record chained;
    QPointer<ZThread> slowThread = startRecorded(&slow, 1, 200);
    QPointer<ZThread> fastThread = startRecorded(&fast, 2);
    QPointer<ZThread> starterThread = new ZThread([](ZThread *thread) { thread->setResult(3); },
                                                  [&starter, &chained](ZThread *thread) {
                                                      starter.doneValue = thread->result();
                                                      ++starter.doneCalls;
                                                      startRecorded(&chained, 4, 50);
                                                  },
                                                  nullptr);

    ZThread::waitForAll();

    QVERIFY(slowThread.isNull() && fastThread.isNull() && starterThread.isNull());
    QCOMPARE(slow.doneCalls, 1);
    QCOMPARE(slow.doneValue, QVariant(1));
    QCOMPARE(fast.doneCalls, 1);
    QCOMPARE(fast.doneValue, QVariant(2));
    QCOMPARE(starter.doneCalls, 1);
    QCOMPARE(starter.doneValue, QVariant(3));
    QCOMPARE(chained.doneCalls, 1);
    QCOMPARE(chained.doneValue, QVariant(4));
    for (const Record *record : { &slow, &fast, &chained })
        QCOMPARE(record->doneThread, qApp->thread());

    // The completions that were posted before are gone with their objects: nothing runs twice.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(slow.doneCalls + fast.doneCalls + starter.doneCalls + chained.doneCalls, 4);

    ZThread::waitForAll(); // nothing left: returns at once
}

void TestZThread::parentDeletedWhileRunning()
{
    // Destroying a running thread with its parent must not abort the process.
    Record record;
    auto *parent = new QObject();
    QPointer<ZThread> thread = new ZThread(
        [&record](ZThread *) {
            // Work that takes a while: the parent goes while it runs.
            QThread::msleep(100);
            record.taskThread = QThread::currentThread();
        },
        {}, parent);
    delete parent;
    QVERIFY(thread.isNull());
    QVERIFY(record.taskThread != nullptr); // the task had finished before the object went
}

// Waiting loops send the deferred deletions on their own, ahead of other posted events; a
// finished worker must still run its completion before it goes.
void TestZThread::completionSurvivesDeferredDeletes()
{
    Record record;
    QPointer<ZThread> thread = startRecorded(&record, 7);
    QVERIFY(thread);
    QVERIFY(thread->wait(10000));
    QCOMPARE(record.doneCalls, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(thread);
    QTRY_COMPARE(record.doneCalls, 1);
    QCOMPARE(record.doneValue, QVariant(7));
    QTRY_VERIFY(thread.isNull());
}

ZEKRA_TEST_MAIN(TestZThread)
#include "tst_zthread.moc"
