#pragma once

#include "runtime/ZekraCoreExport.h"

#include "document/geometry/ZGeometry.h"

// The geometry of a military plotting mark, QML type "ZMilitaryGeometry": a geometry with fill
// and stroke enabled that adds nothing to ZGeometry.
class ZEKRACORE_EXPORT ZMilitaryGeometry : public ZGeometry
{
    Q_OBJECT
public:
    explicit ZMilitaryGeometry(QObject *parent = nullptr);
    ~ZMilitaryGeometry() override;
};
