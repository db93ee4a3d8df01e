#include "editing/ZDesigner.h"

ZDesigner::ZDesigner(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ZDesigner::runEvents);
}

ZDesigner::~ZDesigner() = default;

bool ZDesigner::initialize() { return true; }

void ZDesigner::uninitialize()
{
    m_timer.stop();
    m_events.clear();
}

void ZDesigner::setDelayEvent(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return;
    m_events.append(qMakePair(name, value));
    if (!m_timer.isActive())
        m_timer.start();
}

void ZDesigner::setDelaying(bool delaying)
{
    if (delaying == m_delaying)
        return;
    m_delaying = delaying;
    if (!m_delaying && !m_events.isEmpty() && !m_timer.isActive())
        m_timer.start();
}

void ZDesigner::runEvents()
{
    while (!m_delaying && !m_events.isEmpty()) {
        const QPair<QString, QVariant> event = m_events.takeFirst();
        emit delayEvent(event.first, event.second);
    }
}
