#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Plane geometry and image helpers for QML and the core. Root-context property "zMath";
// one process-wide instance reached through zMath().
class ZEKRACORE_EXPORT ZMath : public QObject
{
    Q_OBJECT
public:
    explicit ZMath(QObject *parent = nullptr);
    ~ZMath() override;
};
