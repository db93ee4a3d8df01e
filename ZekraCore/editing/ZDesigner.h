#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariant>

// Keeps the selection and edit target and runs delayed document commands from a queue.
// QML singleton "Designer".
class ZEKRACORE_EXPORT ZDesigner : public QObject
{
    Q_OBJECT
public:
    explicit ZDesigner(QObject *parent = nullptr);
    ~ZDesigner() override;

    bool initialize();
    void uninitialize();

    // Queues a named command; an empty name is ignored. The queue runs from a 100 ms timer
    // and waits while the designer is delaying.
    void setDelayEvent(const QString &name, const QVariant &value);
    QList<QPair<QString, QVariant>> pendingEvents() const { return m_events; }

    bool delaying() const { return m_delaying; }
    void setDelaying(bool delaying);

signals:
    void delayEvent(const QString &name, const QVariant &value);

private:
    void runEvents();

    QList<QPair<QString, QVariant>> m_events;
    QTimer m_timer;
    bool m_delaying = false;
};
