#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Conversions between painter paths and lists of cubic elements, and cutting a path at a
// fraction of its length. Stateless; reached through the process-wide getInstance().
class ZEKRACORE_EXPORT ZPathMath
{
public:
    // One element of a cubic subpath: its end point, then the first and the second control
    // point of the cubic that ends there. The element that starts a subpath carries its point
    // three times.
    struct ZBezierElementEx
    {
        QPointF point;
        QPointF control1;
        QPointF control2;
    };

    // One cubic segment: the element whose end point starts it, and the element that ends it
    // (end point and both controls). The start element is carried along unchanged so that a
    // split half can go back into an element list.
    struct ZBezierSegment
    {
        ZBezierElementEx start;
        ZBezierElementEx end;
    };

    // The instance shared by the whole process, created on first use.
    static ZPathMath *getInstance();

    // A move to the point of element 0, then one cubic per further element. Empty for an empty
    // list.
    QPainterPath beziersToPath(const QList<ZBezierElementEx> &elements) const;
    // The elements of a path whose segments are all cubics: a move gives a start element, each
    // three curve points one cubic element. Line segments are skipped, so callers force the
    // path to cubics first.
    QList<ZBezierElementEx> pathToBeziers(const QPainterPath &path) const;
    // The same figure with every line written as a cubic (controls at its two ends); moves and
    // cubics are copied.
    QPainterPath forcePathToCurve(const QPainterPath &path) const;
    // Cuts a path of exactly one subpath where the given fraction of its length falls; parts
    // receives the piece before and the piece after the cut. False, with parts empty, for any
    // other number of subpaths or when no cut point can be found for the fraction.
    bool cutSinglePath(double fraction, const QPainterPath &path, QList<QPainterPath> &parts) const;
    // The same figure with one more segment boundary where the given fraction of its length
    // falls: the cubic there is split in two that follow its shape. A copy of the path when it
    // cannot be cut (as cutSinglePath fails).
    QPainterPath insertPoint(double fraction, const QPainterPath &path) const;
    static QPointF element2Point(const QPainterPath::Element &element);

protected:
    ZPathMath() = default;

    // Splits the cubic at parameter t (0 to 1) with de Casteljau's construction; halves
    // receives both segments. False for a t outside 0 to 1.
    bool divideBezier(double t, const ZBezierSegment &segment, QList<ZBezierSegment> &halves) const;
    // The split at an end point: t 0 gives a point and the whole segment, t 1 the whole
    // segment and a point. False for any other t.
    bool divideEPBezier(double t, const ZBezierSegment &segment,
                        QList<ZBezierSegment> &halves) const;
    // The index of the element that starts the segment where the fraction of the total length
    // falls, with the fraction's share of that segment's length in t; -1 when there is none
    // (t is then -1, or unchanged for a total of 0 or less).
    int findBezierLeftIndex(double fraction, QList<ZBezierElementEx> elements, double total,
                            double &t) const;

private:
    // The shared steps of a cut: the path (exactly one subpath) forced to cubics as elements,
    // and the segment at the fraction split in two halves. before holds the elements up to the
    // end of the first half, after the end of the second half and the elements behind it, and
    // splitPoint is the point element where the second half starts. False when any step fails.
    bool splitAt(double fraction, const QPainterPath &path, QList<ZBezierElementEx> &before,
                 ZBezierElementEx &splitPoint, QList<ZBezierElementEx> &after) const;
};
