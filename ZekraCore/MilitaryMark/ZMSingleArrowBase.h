#pragma once

#include "MilitaryMark/ZMArrowBase.h"

// A single attack arrow along a smooth axis through the inner points, shaped by six factors:
// f1 head length as a share of the axis length, f2 head width as a share of the head length,
// f3 neck position as a share of the head length, f4 neck width as a share of the neck
// position, f5 tail width as a share of the axis length, f6 swallow-tail notch position as a
// share of the axis length. Its handles reshape it through these factors; a drag whose
// reference distance is zero, or that would make a factor infinite, leaves that factor.
class ZEKRACORE_EXPORT ZMSingleArrowBase : public ZMArrowBase
{
public:
    // The handles an arrow may offer, in this order.
    enum Handle { EarLeft, EarMid, NeckRight, TailRight, TailMid };

    ZMSingleArrowBase();

    void setOuterCp(int index, const QPointF &point) override;
    QList<double> factors() const override;
    QPainterPath editRefPath() const override;
    int maxCpCount() const override;

    double headLengthFactor() const { return m_f1; }
    double headWidthFactor() const { return m_f2; }
    double neckLengthFactor() const { return m_f3; }
    double neckWidthFactor() const { return m_f4; }
    double tailWidthFactor() const { return m_f5; }
    double notchFactor() const { return m_f6; }

    // The barb (pos dragged from barb BL whose barb base is earMid): head length and width.
    virtual void moveEarLeft(const QPointF &pos, const QPointF &ear, const QPointF &earMid);
    // The barb base: the head length, kept below the whole axis.
    virtual void moveEarMid(const QPointF &pos, const QPointF &earMid);
    // The right neck corner (neckMid the neck's middle): neck position, at most the head
    // length, and neck width.
    virtual void moveNeckRight(const QPointF &pos, const QPointF &neck, const QPointF &neckMid);
    // The right tail corner (tailCentre the tail's middle): the tail width.
    virtual void moveTailRight(const QPointF &pos, const QPointF &tail, const QPointF &tailCentre);
    // The swallow-tail notch between corners cornerA and cornerB: its depth, only towards the
    // tip.
    virtual void moveTailMid(const QPointF &pos, const QPointF &notch, const QPointF &cornerA,
                             const QPointF &cornerB);
    virtual bool closeTail() const;
    // The outer points among the five candidate handles, in the order handles() names them.
    virtual QList<QPointF> getOuterPoints(const QPointF &earLeft, const QPointF &earMid,
                                          const QPointF &neckRight, const QPointF &tailRight,
                                          const QPointF &tailMid) const;
    // The handles this arrow offers, in outer point order.
    virtual QList<Handle> handles() const = 0;

protected:
    QPainterPath computeMark(bool creating) override;
    void parseFactors(const QList<double> &factors) override;
    // The path of the outline built from attached; also sets the handles and the neck middle.
    virtual QPainterPath composeMark(const QList<QPointF> &outline, const QList<QPointF> &attached);
    // The mark along axis: the outline built with the factors f1-f4, composed by composeMark;
    // an empty path when the outline has fewer than 7 points or one that is not finite.
    QPainterPath markAlong(const QList<QPointF> &axis);

    // The body and head of the outline as a path, open at the tail (from corner T0 round to
    // corner T1); stores the neck middle.
    QPainterPath composeBody(const QList<QPointF> &outline);
    // composeBody closed through the swallow-tail notch of attached (at the share f6), with
    // the handles set for a notched tail whose right handle is tailRight.
    QPainterPath composeNotchedBody(const QList<QPointF> &outline, const QList<QPointF> &attached,
                                    const QPointF &tailRight);
    // Sets the outer points from the outline's head and the given tail handles.
    void setHandles(const QList<QPointF> &outline, const QPointF &tailRight,
                    const QPointF &tailMid);
    // The tail corners the notch handle is measured against: the first two inner points.
    virtual QList<QPointF> notchCorners() const;
    // The first position of handle in the outer points, or the given fallback.
    QPointF handlePoint(Handle handle, const QPointF &fallback) const;
    // Sets f1 and f6 from the tail width against the length of the attached points, so that
    // the head grows with the arrow while it is drawn; unchanged when that length is 0.
    void growHead(const QList<QPointF> &attached);
    // factor times value / reference, unless the reference is (nearly) 0 or the result is not
    // finite.
    static void scaleFactor(double &factor, double value, double reference);

    double m_f1 = 0.334563;
    double m_f2 = 0.60625;
    double m_f3 = 0.8014;
    double m_f4 = 0.2874;
    double m_f5 = 0.25;
    double m_f6 = 0.1;
    QPointF m_neckMid;
};
