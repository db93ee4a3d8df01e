#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Reports the usage of the program. QML singleton "UserOperation".
class ZEKRACORE_EXPORT ZUserOperation : public QObject
{
    Q_OBJECT
public:
    explicit ZUserOperation(QObject *parent = nullptr);
    ~ZUserOperation() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
