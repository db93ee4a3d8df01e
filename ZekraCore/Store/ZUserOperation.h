#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

class ZHttpRequest;
class ZNetHelper;

// Reports the usage of the program to the store server. QML singleton "UserOperation".
//
// Counts how often each library template (by GUID) is used while a document is open, and
// posts a report at start-up (without counts) and at quit (with every count) as the multipart
// field "userOperation" of a POST to "/user-operation":
//   {"endTime":"2026.12.14 10:00:00","hardCode":"{machine id}","hardType":"0","hostName":"",
//    "operations":{"<guid>":3},"startTime":"2026.12.14 09:00:00"}
// The host name is never sent. The counts are guarded by the object's own mutex, so workers
// may count too; posting and the sending state belong to the GUI thread.
class ZEKRACORE_EXPORT ZUserOperation : public QObject
{
    Q_OBJECT
public:
    // The longest time isSending() stays true after a post.
    static constexpr int SendWaitMs = 3000;
    // The period of the report timer's step.
    static constexpr int ReportIntervalMs = 3600000;

    explicit ZUserOperation(QObject *parent = nullptr);
    ~ZUserOperation() override;

    // Posts the start-up report.
    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    // Counts one use of a template. Ignored for an empty GUID and while no document is open.
    void addOperation(const QString &guid);
    // The uses counted for a GUID.
    int operationCount(const QString &guid) const;
    // The time this object was made; every report carries it as "startTime".
    QDateTime startTime() const { return m_startTime; }

    // True from a post until its answer arrives or SendWaitMs after the post, whichever comes
    // first; the designer's delayed commands wait meanwhile. Without a server address nothing
    // is posted and the state does not change.
    bool isSending() const;
    // Sets the sending state by hand; false also ends the wait for an answer.
    void setSending(bool sending);
    // Posts a report with every count at once; the counts stay.
    void sendOperations();

public slots:
    // The request object finished a post: the report is no longer in flight, unless another
    // report waits behind it.
    void onReplyInfoChanged();

protected:
    // The report timer's step: posts the counts gathered since the last step and empties
    // them.
    void timerEvent(QTimerEvent *event) override;

private:
    // The store module's network helper, made beside this object; null without it.
    ZNetHelper *netHelper() const;
    QByteArray reportJson(const QMap<QString, int> &operations) const;
    void postReport(const QMap<QString, int> &operations);

    bool m_initialized = false;
    bool m_sending = false;
    const QDateTime m_startTime;
    mutable QMutex m_mutex;
    QMap<QString, int> m_counts;
    ZHttpRequest *m_request = nullptr;
    QTimer m_sendWait;
    int m_reportTimer = 0;
};

// The usage-statistics object, or null while it does not exist.
ZEKRACORE_EXPORT ZUserOperation *userOperationPtr();
// The usage-statistics object; stops the process when it does not exist.
ZEKRACORE_EXPORT ZUserOperation &userOperation();

namespace zekra_test {
// Test hook: the longest wait for a report's answer in milliseconds; 0 restores
// ZUserOperation::SendWaitMs.
ZEKRACORE_EXPORT void setUsageReportWait(int milliseconds);
} // namespace zekra_test
