#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The user account: login, registration, profile and credits. QML singleton "User".
class ZEKRACORE_EXPORT ZUser : public QObject
{
    Q_OBJECT
public:
    explicit ZUser(QObject *parent = nullptr);
    ~ZUser() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
