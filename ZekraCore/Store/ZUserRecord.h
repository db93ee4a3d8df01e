#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// A saved user of the login dialog, QML type "ZUserRecord". It holds no field and offers QML
// no property.
class ZEKRACORE_EXPORT ZUserRecord : public QObject
{
    Q_OBJECT
public:
    explicit ZUserRecord(QObject *parent = nullptr);
    ~ZUserRecord() override;
};
