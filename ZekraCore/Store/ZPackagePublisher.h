#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The publisher of packages to the store, QML singleton "Publisher" and QML type
// "ZPackagePublisher". It holds only its started flag: it offers QML no property or call and
// publishes nothing.
class ZEKRACORE_EXPORT ZPackagePublisher : public QObject
{
    Q_OBJECT
public:
    explicit ZPackagePublisher(QObject *parent = nullptr);
    ~ZPackagePublisher() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};
