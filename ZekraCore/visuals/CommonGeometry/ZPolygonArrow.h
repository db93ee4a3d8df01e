#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// A block arrow pointing right: a wedge-shaped shaft from the middle of the left edge,
// widening to 40 % of the height at the neck, and a triangular head over the full height
// ending at the middle of the right edge. The head length is a ratio of the width, kept
// within 0.05..0.9.
//
// Control points: 0-3 the corners, 4 the head handle at the neck on the top edge.
class ZEKRACORE_EXPORT ZPolygonArrow : public ZRectRefGeometry
{
public:
    explicit ZPolygonArrow(QObject *parent = nullptr);
    ~ZPolygonArrow() override;

    // 4 sets the head ratio from the handle's distance to the right edge, clamped into
    // 0.05..0.9; kept on a rectangle without area.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    QPainterPath path() override;
    // No construction guide.
    QPainterPath editRefPath() override;

    // The stored head ratio and the one drawn (clamped into 0.05..0.9).
    double headRatio() const { return m_headRatio; }
    double effectiveHeadRatio() const;

private:
    // The x of the neck, where the head begins.
    double neckX() const;

    double m_headRatio = 0.2;
};
