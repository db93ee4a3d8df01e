#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Shared network state of the store clients. QML singleton "NetHelper".
class ZEKRACORE_EXPORT ZNetHelper : public QObject
{
    Q_OBJECT
public:
    explicit ZNetHelper(QObject *parent = nullptr);
    ~ZNetHelper() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
