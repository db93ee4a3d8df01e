#include "Store/ZUserOperation.h"

#include "document/ZDocument.h"
#include "runtime/Globals.h"

#include <QMutexLocker>

namespace {
ZUserOperation *s_instance = nullptr;
}

ZUserOperation::ZUserOperation(QObject *parent) : QObject(parent)
{
    s_instance = this;
}

ZUserOperation::~ZUserOperation()
{
    if (s_instance == this)
        s_instance = nullptr;
}

bool ZUserOperation::initialize()
{
    m_initialized = true;
    return true;
}

void ZUserOperation::uninitialize()
{
    m_initialized = false;
    QMutexLocker lock(&m_mutex);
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
}

void ZUserOperation::sendOperations()
{
    QMutexLocker lock(&m_mutex);
    m_counts.clear();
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
