#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

// Reports the usage of the program. QML singleton "UserOperation".
//
// Counts how often each library resource (by GUID) is used while a document is open. The
// counts are guarded by the object's own mutex, so workers may count too.
class ZEKRACORE_EXPORT ZUserOperation : public QObject
{
    Q_OBJECT
public:
    explicit ZUserOperation(QObject *parent = nullptr);
    ~ZUserOperation() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    // Counts one use of a resource. Ignored for an empty GUID and while no document is open.
    void addOperation(const QString &guid);
    // The uses counted for a GUID since the last report.
    int operationCount(const QString &guid) const;
    // True while a usage report is in flight.
    bool isSending() const;
    // Marks a usage report as in flight or done (the report's sender holds it while its
    // request runs; the designer's delayed commands wait meanwhile).
    void setSending(bool sending);
    // Posts the collected counts at once. Without a store server the counts are dropped.
    void sendOperations();

private:
    bool m_initialized = false;
    bool m_sending = false;
    mutable QMutex m_mutex;
    QHash<QString, int> m_counts;
};

// The usage-statistics object, or null while it does not exist.
ZEKRACORE_EXPORT ZUserOperation *userOperationPtr();
// The usage-statistics object; stops the process when it does not exist.
ZEKRACORE_EXPORT ZUserOperation &userOperation();
