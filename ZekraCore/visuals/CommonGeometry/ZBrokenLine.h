#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZBezierArc.h"

// An open elbow connector of three segments from the top-left corner of the reference
// rectangle to the bottom-right one, turning at the bend: right along the top, down at the
// bend, right along the bottom. Control points and bend as ZBezierArc.
class ZEKRACORE_EXPORT ZBrokenLine : public ZBezierArc
{
public:
    explicit ZBrokenLine(QObject *parent = nullptr);
    ~ZBrokenLine() override;

    QPainterPath path() override;
};
