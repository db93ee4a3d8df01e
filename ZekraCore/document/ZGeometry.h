#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The geometry of an element: control points and the painter path a shape draws.
class ZEKRACORE_EXPORT ZGeometry : public QObject
{
    Q_OBJECT
public:
    explicit ZGeometry(QObject *parent = nullptr);
    ~ZGeometry() override;
};
