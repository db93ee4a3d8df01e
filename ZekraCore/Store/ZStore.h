#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The store client, QML singleton "Store". It holds only its started flag: it offers QML no
// property or call and talks to no server.
class ZEKRACORE_EXPORT ZStore : public QObject
{
    Q_OBJECT
public:
    explicit ZStore(QObject *parent = nullptr);
    ~ZStore() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
