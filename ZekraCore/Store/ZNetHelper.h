#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The store clients' shared network object, QML singleton "NetHelper". It holds only its
// started flag and offers QML no property or call.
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
