#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// One store package record.
class ZEKRACORE_EXPORT ZPackage : public QObject
{
    Q_OBJECT
public:
    explicit ZPackage(QObject *parent = nullptr);
    ~ZPackage() override;
};
