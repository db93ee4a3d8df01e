#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Publishes a package to the store for review. QML singleton "Publisher".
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
