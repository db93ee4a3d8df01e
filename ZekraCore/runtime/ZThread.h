#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMutex>
#include <QThread>
#include <QVariant>

#include <functional>

// Runs one task on a worker thread and then a completion function on the thread that
// created the object. One value travels from the task to the completion through result()
// and setResult(). The thread starts itself on construction and deletes itself after the
// completion has run; the creator keeps no pointer to it.
//
// Every live ZThread is recorded, so that shutdown can wait for the workers still running
// and run their completions (waitForAll) before the objects they touch go away.
class ZEKRACORE_EXPORT ZThread final : public QThread
{
    Q_OBJECT
public:
    using Function = std::function<void(ZThread *)>;

    // Parented to the engine object (zekra()); the core must be started.
    ZThread(Function task, Function done);
    // Parented to parent, which may be null.
    ZThread(Function task, Function done, QObject *parent);
    ~ZThread() override;

    QVariant result() const;
    void setResult(const QVariant &value);

    // Waits for every ZThread created on the calling thread that has not been deleted yet,
    // runs the completions that have not run, and deletes the objects. Completions that start
    // new threads are waited for too. Called at shutdown before the document closes.
    static void waitForAll();

signals:
    void resultReady();

protected:
    void run() override;

protected slots:
    void handleResult();

private:
    void setUp();

    Function m_task;
    Function m_done;
    QVariant m_value;
    mutable QMutex m_mutex;
    bool m_completed = false;
};
