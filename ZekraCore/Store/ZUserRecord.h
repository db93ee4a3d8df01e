#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// One saved user of the login dialog.
class ZEKRACORE_EXPORT ZUserRecord : public QObject
{
    Q_OBJECT
public:
    explicit ZUserRecord(QObject *parent = nullptr);
    ~ZUserRecord() override;
};
