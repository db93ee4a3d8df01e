#pragma once

#include "runtime/ZekraCoreExport.h"

#include "document/geometry/ZGeometry.h"

// The geometry of a military plotting mark, built from axis points and shape factors.
class ZEKRACORE_EXPORT ZMilitaryGeometry : public ZGeometry
{
    Q_OBJECT
public:
    explicit ZMilitaryGeometry(QObject *parent = nullptr);
    ~ZMilitaryGeometry() override;
};
