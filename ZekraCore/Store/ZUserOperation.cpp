#include "Store/ZUserOperation.h"

#include "Store/ZHttpRequest.h"
#include "Store/ZNetHelper.h"
#include "document/ZDocument.h"
#include "runtime/Globals.h"
#include "runtime/ZDeferredStartup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QTimerEvent>

namespace {
ZUserOperation *s_instance = nullptr;
int s_sendWaitMs = ZUserOperation::SendWaitMs;

const QString kTimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");
} // namespace

namespace zekra_test {
void setUsageReportWait(int milliseconds)
{
    s_sendWaitMs = milliseconds > 0 ? milliseconds : ZUserOperation::SendWaitMs;
}
} // namespace zekra_test

ZUserOperation::ZUserOperation(QObject *parent)
    : QObject(parent), m_startTime(QDateTime::currentDateTime()), m_request(new ZHttpRequest(this))
{
    s_instance = this;
    connect(m_request, &ZHttpRequest::requestFinished, this, &ZUserOperation::onReplyInfoChanged);
    // A server that never answers holds the designer's queued quit no longer than this.
    m_sendWait.setSingleShot(true);
    m_sendWait.setTimerType(Qt::PreciseTimer);
    connect(&m_sendWait, &QTimer::timeout, this, [this] { m_sending = false; });
}

ZUserOperation::~ZUserOperation()
{
    if (s_instance == this)
        s_instance = nullptr;
}

bool ZUserOperation::initialize()
{
    m_initialized = true;
    // The report at start-up goes out once the window has shown: its request sets up Qt's
    // network access, which the first frame does not need.
    ZDeferredStartup::runAfterFirstFrame([self = QPointer<ZUserOperation>(this)] {
        if (self && self->m_initialized)
            self->postReport({});
    });
    return true;
}

void ZUserOperation::uninitialize()
{
    m_initialized = false;
    QMutexLocker lock(&m_mutex);
    if (m_reportTimer != 0)
        killTimer(m_reportTimer);
    m_reportTimer = 0;
    m_counts.clear();
}

void ZUserOperation::addOperation(const QString &guid)
{
    if (guid.isEmpty() || !g_document || g_document->empty())
        return;
    QMutexLocker lock(&m_mutex);
    ++m_counts[guid];
}

int ZUserOperation::operationCount(const QString &guid) const
{
    QMutexLocker lock(&m_mutex);
    return m_counts.value(guid);
}

bool ZUserOperation::isSending() const
{
    return m_sending;
}

void ZUserOperation::setSending(bool sending)
{
    m_sending = sending;
    if (!sending)
        m_sendWait.stop();
}

void ZUserOperation::sendOperations()
{
    QMap<QString, int> operations;
    {
        QMutexLocker lock(&m_mutex);
        operations = m_counts;
    }
    postReport(operations);
}

void ZUserOperation::onReplyInfoChanged()
{
    // The request object sends a report queued behind the finished one next.
    if (m_request->waitingCount() > 0)
        return;
    setSending(false);
}

void ZUserOperation::timerEvent(QTimerEvent *event)
{
    // Nothing starts the report timer, so the counts stay until the quit report holds them
    // all.
    if (m_reportTimer == 0 || event->timerId() != m_reportTimer) {
        QObject::timerEvent(event);
        return;
    }
    QMap<QString, int> operations;
    {
        QMutexLocker lock(&m_mutex);
        killTimer(m_reportTimer);
        operations.swap(m_counts);
        m_reportTimer = startTimer(ReportIntervalMs, Qt::VeryCoarseTimer);
    }
    if (!operations.isEmpty())
        postReport(operations);
}

ZNetHelper *ZUserOperation::netHelper() const
{
    // storeInitialize makes the module's objects as children of the QML engine.
    return parent() ? parent()->findChild<ZNetHelper *>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

QByteArray ZUserOperation::reportJson(const QMap<QString, int> &operations) const
{
    ZNetHelper *helper = netHelper();
    QJsonObject counts;
    for (auto it = operations.cbegin(); it != operations.cend(); ++it)
        counts.insert(it.key(), it.value());
    QJsonObject report;
    report.insert(QStringLiteral("hardCode"), helper ? helper->hardId() : QString());
    // The store uses no host name, and one often carries a person's name.
    report.insert(QStringLiteral("hostName"), QString());
    report.insert(QStringLiteral("hardType"), QString::number(helper ? helper->hardType() : 0));
    report.insert(QStringLiteral("endTime"), QDateTime::currentDateTime().toString(kTimeFormat));
    report.insert(QStringLiteral("startTime"), m_startTime.toString(kTimeFormat));
    report.insert(QStringLiteral("operations"), counts);
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

void ZUserOperation::postReport(const QMap<QString, int> &operations)
{
    ZNetHelper *helper = netHelper();
    const QString host = helper ? helper->packageServiceHost() : QString();
    if (host.isEmpty() && helper && helper->lookupRunning()) {
        // The report at start-up waits for the server's address instead of being lost.
        helper->whenAddressKnown(this, [this, helper, operations] {
            if (!helper->packageServiceHost().isEmpty())
                postReport(operations);
        });
        return;
    }
    if (host.isEmpty())
        return;
    // The bound counts from the first unanswered report: later reports do not extend it.
    if (!m_sending)
        m_sendWait.start(s_sendWaitMs);
    m_sending = true;
    m_request->putData(host, QStringLiteral("/user-operation"),
                       QString::fromUtf8(reportJson(operations)), QStringLiteral("userOperation"));
}

ZUserOperation *userOperationPtr()
{
    return s_instance;
}

ZUserOperation &userOperation()
{
    if (!s_instance)
        qFatal("g_user_operation");
    return *s_instance;
}
