#pragma once

#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCoreExport.h"

// A script geometry that can be filled but not stroked.
class ZEKRACORE_EXPORT ZFillGeometry : public ZGeometry
{
public:
    explicit ZFillGeometry(QObject *parent = nullptr);
    ~ZFillGeometry() override;
};
