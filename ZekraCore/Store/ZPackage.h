#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// A store package record, QML type "ZPackage". It holds no field and offers QML no property.
class ZEKRACORE_EXPORT ZPackage : public QObject
{
    Q_OBJECT
public:
    explicit ZPackage(QObject *parent = nullptr);
    ~ZPackage() override;
};
