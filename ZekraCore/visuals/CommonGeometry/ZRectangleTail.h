#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZTailGeometry.h"

// A rectangular speech bubble whose triangular tail points at a free tip.
//
// The tip is stored as a unit position of the reference rectangle, so it may lie outside it
// (the default puts it below). The diagonals of the unit square split the outside into eight
// regions, numbered clockwise from the left half above the top edge:
//
//        1 | 2
//     8 +--+--+ 3
//     --+  .  +--
//     7 +--+--+ 4
//        6 | 5
//
// The tail rests on the edge of the tip's region, between two base points placed as
// fractions of that edge: the tail base end a, clamped into [minimum, maximum], and its
// mirror 2 * centre - a. A tip inside the rectangle shows the rectangle alone.
//
// Control points: 0-3 the corners, 4 the tip, 5 the tail-width handle (base point a).
class ZEKRACORE_EXPORT ZRectangleTail : public ZTailGeometry
{
public:
    explicit ZRectangleTail(QObject *parent = nullptr);
    ~ZRectangleTail() override;

    // The rectangle and the tail merged into one outline.
    QPainterPath path() override;

    // The region number of the tip (1 to 8), negated when the tip lies inside the rectangle.
    int regionCode() const;

    double tailBaseEnd() const { return m_tailBaseEnd; }
    double tailBaseMinimum() const { return m_tailBaseMinimum; }
    double tailBaseMaximum() const { return m_tailBaseMaximum; }
    double tailBaseCentre() const { return m_tailBaseCentre; }

protected:
    // Sets the tail base end from the handle's place along the edge of the tip's region,
    // clamped into [minimum, maximum].
    void setTailHandle(const QPointF &unit) override;
    // Base point a.
    QPointF tailHandle() const override;

    // body, which must run clockwise on screen, united with the tail when the tip lies
    // outside. The tail turns clockwise too, whatever the rectangle's mirroring, so the
    // winding fill adds it to the body instead of cutting it out.
    QPainterPath withTail(QPainterPath body) const;
    // The two tail base points: p1 from the tail base end, p2 from its mirror.
    void tailBase(QPointF *p1, QPointF *p2) const;

    double m_tailBaseEnd = 0.4;
    double m_tailBaseMaximum = 0.49;
    double m_tailBaseMinimum = 0.26;
    double m_tailBaseCentre = 0.25;
};
