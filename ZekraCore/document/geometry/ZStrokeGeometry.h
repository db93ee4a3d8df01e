#pragma once

#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCoreExport.h"

// A script geometry that can be stroked but not filled.
class ZEKRACORE_EXPORT ZStrokeGeometry : public ZGeometry
{
public:
    explicit ZStrokeGeometry(QObject *parent = nullptr);
    ~ZStrokeGeometry() override;
};
