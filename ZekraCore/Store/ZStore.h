#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The store client: categories, goods, packages and search. QML singleton "Store".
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
