#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// A turning block arrow: a stem rises from the bottom edge at the left, turns right with a
// rounded corner into a horizontal shaft and ends in a triangular head whose tip lies on the
// right edge. A mirrored rectangle mirrors the arrow.
//
// Four ratios shape it, each clamped where it is used so that the parts fit together: the
// head height (of the height, 0..1), the head length (of the width, at most half the shorter
// side), the thickness (of the width, at most the head height) and the outer corner radius
// (of the width, small enough to stay left of the head and above the bottom edge).
//
// Control points: 0-3 the corners, 4 the head height on the right edge, 5 the head length on
// the top edge, 6 the thickness on the bottom edge, 7 the corner radius on the top edge.
class ZEKRACORE_EXPORT ZRoundArrow : public ZRectRefGeometry
{
public:
    explicit ZRoundArrow(QObject *parent = nullptr);
    ~ZRoundArrow() override;

    // 4 to 7 set their ratio from the handle's unit position, clamped into the range the
    // current values allow; kept on a rectangle without area.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    QPainterPath path() override;
    // No construction guide.
    QPainterPath editRefPath() override;

    double headLengthRatio() const { return m_headLength; }
    double headHeightRatio() const { return m_headHeight; }
    double cornerRadiusRatio() const { return m_cornerRadius; }
    double thicknessRatio() const { return m_thickness; }

private:
    // The parameters as drawn, in pixels of the unmirrored rectangle, with the clamped ratios
    // and their upper bounds.
    struct Metrics
    {
        double headHeightRatio = 0;
        double headLengthRatio = 0;
        double headLengthMaximum = 0;
        double thicknessRatio = 0;
        double thicknessMaximum = 0;
        double radiusRatio = 0;
        double radiusMaximum = 0;
        double headHeight = 0;
        double headLength = 0;
        double thickness = 0;
        double outerRadius = 0;
        double innerRadius = 0;
        double shaftTop = 0;
        double shaftBottom = 0;
    };
    Metrics metrics() const;
    // The point at offsets (dx, dy) from the rectangle's origin, mirrored with it.
    QPointF at(double dx, double dy) const;

    double m_headLength = 0.2;
    double m_headHeight = 0.5;
    double m_cornerRadius = 0.4;
    double m_thickness = 0.2;
};
