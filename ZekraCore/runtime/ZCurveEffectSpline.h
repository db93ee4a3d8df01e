#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QScopedPointer>

class ZSplineSolver;

// A tone curve y = f(x): a natural cubic spline through control points in the unit square.
// The control-point list is kept as its owner set it (only insertControlPoint chooses an
// x-ordered place). The curve is solved from a working copy: fewer than two points, or two
// equal ones, give the identity curve; two distinct points get their midpoint added; points
// that do not advance in x do not shape the curve. value() is bounded in x by the first and
// the last point of that copy, and in y by [0, 1].
class ZEKRACORE_EXPORT ZCurveEffectSpline : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QPointF> controlPoints READ controlPoints NOTIFY valueChanged)
public:
    explicit ZCurveEffectSpline(QObject *parent = nullptr);
    ~ZCurveEffectSpline() override;

    Q_INVOKABLE double value(double pos) const;

    QList<QPointF> controlPoints() const { return m_controlPoints; }
    int controlPointCount() const { return m_controlPoints.size(); }
    // The point at index, or (0, 0) outside the list.
    QPointF controlPoint(int index) const;

    // Replaces the list; always re-solves and emits valueChanged.
    void setControlPoints(const QList<QPointF> &points);
    // Moves one point, keeping x between its neighbours (0 and 1 at the ends) and y in [0, 1];
    // a point pushed past a neighbour lands on it. An index outside the list does nothing.
    void setControlPoint(int index, const QPointF &point);
    // Inserts before the first point whose x is not less than point's x (at the end when
    // there is none) and returns the new index. The point is not clamped.
    int insertControlPoint(const QPointF &point);
    // Inserts at index: 0 or less prepends, at or past the end appends. No clamping.
    void insertControlPointAt(int index, const QPointF &point);
    // Empties the list. valueChanged is emitted before the curve is re-solved.
    void clearControlPoints();

signals:
    void valueChanged();

private:
    void rebuildSpline();

    QList<QPointF> m_controlPoints;
    QScopedPointer<ZSplineSolver> m_solver;
    double m_minX = 0.0;
    double m_maxX = 1.0;
};
