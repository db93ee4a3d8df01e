#pragma once

#include "MilitaryMark/ZMArrowBase.h"

// An arrow with several heads side by side. Its inner points come in groups of three per head:
// the anchor on the base line, a middle point and the tip. An incomplete last group is
// completed (an anchor alone gains a middle point and a tip beside the previous head, an anchor
// with its middle point a tip at twice their distance), and the groups are put in reverse order
// when the first two anchors and the first tip do not turn clockwise (ZMilitaryMath::isClockWise)
// but the reversed order does. Neighbouring heads share the corners halfway between their
// anchors and are joined by a smooth curve through a joint point.
//
// Factors: one head length share per head, then one joint offset per pair of neighbouring
// heads (the offset of the joint point from the middle of the two tails, positive towards the
// middle points). Both lists only grow: the factors of removed heads are kept, and saved with
// the rest. Handles: the barb base of every head, then every joint point.
class ZEKRACORE_EXPORT ZMArrowMultiHead : public ZMArrowBase
{
public:
    ZMArrowMultiHead();

    void setOuterCp(int index, const QPointF &point) override;
    // The per-head factors followed by the per-joint factors.
    QList<double> factors() const override;
    int maxCpCount() const override;

    QList<double> headFactors() const { return m_headFactors; }
    QList<double> jointFactors() const { return m_jointFactors; }

protected:
    QList<QPointF> attachInnerCps(const QList<QPointF> &points, bool creating) override;
    QPainterPath computeMark(bool creating) override;
    // Of n values, the first n / 2 + 1 are the per-head factors and the next n / 2 the
    // per-joint factors; an empty list is ignored.
    void parseFactors(const QList<double> &factors) override;
    // The path of the head outlines (each from getArrowPoints) in order from the first head:
    // the first head's left edge, every head joined to the next, and the last head's right edge.
    // Sets the handles.
    virtual QPainterPath assembleOutlines(const QList<QList<QPointF>> &outlines);

    // The parts of a head outline [T0, left edge, NL, BL, tip, BR, NR, right edge, T1]: the left
    // side from T0 to NL, the head [NL, BL, tip, BR, NR] and the right side from NR to T1.
    static QList<QPointF> leftSide(const QList<QPointF> &outline);
    static QList<QPointF> headPart(const QList<QPointF> &outline);
    static QList<QPointF> rightSide(const QList<QPointF> &outline);

private:
    QList<double> m_headFactors;
    QList<double> m_jointFactors;
    // The head index of every outline assembled by the last computation (heads without an
    // outline have no handles), and the joint index of every joint handle.
    QList<int> m_outlineHeads;
    QList<int> m_handleJoints;
};
