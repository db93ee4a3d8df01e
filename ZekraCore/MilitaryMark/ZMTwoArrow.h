#pragma once

#include "MilitaryMark/ZMilitaryMarkBase.h"

// The pincer: two curved arms that start from the two halves of a base line and end in two
// tips, joined between them by a smooth curve through a joint point. Inner points: the base
// ends A and B, then the two tips; two points gain a third (the first tip, square to the base)
// and three a fourth (the first tip mirrored across the base's perpendicular bisector), so a
// computed pincer stores four points. The base is taken from A to B, or from B to A when the
// first tip lies on the left of A to B on screen; its halves are named in that order, and the
// arm on the second half ends in the first tip in the first case, in the fourth point in the
// other.
//
// Factors, in this order: h2 the head length share of the arm on the second half of the base,
// h1 that of the arm on the first half, j the signed offset of the joint point from the base
// midpoint. Handles: the barb base of the second arm's head, that of the first arm's head, and
// the joint point. Each head handle is measured against its own arm's tip and the joint point
// follows its handle, whichever side of the base the tips lie on.
class ZEKRACORE_EXPORT ZMTwoArrow : public ZMilitaryMarkBase
{
public:
    ZMTwoArrow();

    void setOuterCp(int index, const QPointF &point) override;
    QList<double> factors() const override;
    int maxCpCount() const override;
    int simpleMaxCpCount() const override;
    bool needCreatorInterplate() const override;

    // The joint point of the last computation.
    QPointF jointPoint() const { return m_joint; }

protected:
    QPainterPath computeMark(bool creating) override;
    // Takes [h2, h1, j]; a list with fewer than three values is ignored.
    void parseFactors(const QList<double> &factors) override;

    // The head factor after the barb base handle at handle, on the head of tip, is dragged to
    // pos.
    double moveEarMid(double factor, const QPointF &pos, const QPointF &handle,
                      const QPointF &tip) const;
    // The signed distance of pos from the line p1-p2, positive on the right of the direction
    // from p1 to p2 as seen on screen.
    double moveTailMid(const QPointF &pos, const QPointF &p1, const QPointF &p2) const;

private:
    double m_h2 = 0.2;
    double m_h1 = 0.2;
    double m_j = 0.0;
    QPointF m_joint;
    // The base as the last computation ordered it (first end, second end) and the tips of the
    // arms built on its second and its first half.
    QPointF m_baseFirst;
    QPointF m_baseSecond;
    QPointF m_tipSecond;
    QPointF m_tipFirst;
};
