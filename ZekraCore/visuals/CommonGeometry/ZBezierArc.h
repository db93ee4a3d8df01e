#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// An open S-shaped connector from the top-left corner of the reference rectangle to the
// bottom-right one: two quadratic curves that meet, running vertically, at the bend. The bend
// is a ratio of the width and is not clamped, so the middle may leave the rectangle.
//
// Control points: 0 the start (x, y), 1 the end (x + width, y + height), 2 the bend handle at
// half the height. The ends are line terminals, so line-end arrow heads apply.
class ZEKRACORE_EXPORT ZBezierArc : public ZRectRefGeometry
{
public:
    explicit ZBezierArc(QObject *parent = nullptr);
    ~ZBezierArc() override;

    // 0 moves the start (the end stays), 1 the end, 2 sets the bend from the handle's distance
    // to the start, kept when the width is zero.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    bool isClosed() const override;
    // The rectangle transform handles are not offered.
    bool enableTransformEditor() const override;
    // The three control points; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;

    double bend() const { return m_bend; }

protected:
    // The x of the bend.
    double bendX() const;

    double m_bend = 0.5;
};
