#include "runtime/ZThread.h"

#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QMutexLocker>
#include <QPointer>
#include <QSet>

#include <utility>

namespace {
// The live threads of the process. Threads may be created on any thread, so the registry
// has its own lock.
QMutex s_registryMutex;
QSet<ZThread *> s_registry;
} // namespace

ZThread::ZThread(Function task, Function done)
    : QThread(&zekra()), m_task(std::move(task)), m_done(std::move(done))
{
    setUp();
}

ZThread::ZThread(Function task, Function done, QObject *parent)
    : QThread(parent), m_task(std::move(task)), m_done(std::move(done))
{
    setUp();
}

void ZThread::setUp()
{
    {
        QMutexLocker locker(&s_registryMutex);
        s_registry.insert(this);
    }
    // The object deletes itself only after its completion ran. Deleting it when the thread
    // finishes raced the queued completion: whoever sends the deferred deletions alone
    // (QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), as waiting loops
    // do) could delete it first, and the posted completion went with it.
    connect(this, &ZThread::resultReady, this, &ZThread::handleResult, Qt::QueuedConnection);
    start(QThread::InheritPriority);
}

ZThread::~ZThread()
{
    {
        QMutexLocker locker(&s_registryMutex);
        s_registry.remove(this);
    }
    // Deleted with its parent while the task still runs: wait rather than destroy a running
    // thread, which would abort the process. The completion then does not run.
    wait();
}

QVariant ZThread::result() const
{
    QMutexLocker locker(&m_mutex);
    return m_value;
}

void ZThread::setResult(const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    m_value = value;
}

void ZThread::run()
{
    if (m_task)
        m_task(this);
    emit resultReady();
}

void ZThread::handleResult()
{
    if (m_completed)
        return;
    m_completed = true;
    // run() posts the completion as its last step, so the thread is about to end.
    wait();
    if (m_done)
        m_done(this);
    deleteLater();
}

void ZThread::waitForAll()
{
    QThread *const current = QThread::currentThread();
    for (;;) {
        QList<QPointer<ZThread>> pending;
        {
            QMutexLocker locker(&s_registryMutex);
            for (ZThread *thread : qAsConst(s_registry)) {
                if (thread->thread() == current)
                    pending.append(thread);
            }
        }
        if (pending.isEmpty())
            return;
        for (const QPointer<ZThread> &thread : qAsConst(pending)) {
            if (thread)
                thread->wait();
        }
        // The queued completion and the deferred deletion are still posted; run the
        // completion now and delete the object, which also drops its posted events.
        for (const QPointer<ZThread> &thread : qAsConst(pending)) {
            if (thread) {
                thread->handleResult();
                delete thread.data();
            }
        }
    }
}
