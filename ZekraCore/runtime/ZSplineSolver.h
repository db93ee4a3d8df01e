#pragma once

#include <QPointF>
#include <QVector>

// Natural cubic spline through a list of points. Points that do not advance in x (and points
// with a coordinate that is not finite) are dropped, so the knots are strictly increasing.
// The tridiagonal matrix is held in single precision: sampled curves match that arithmetic,
// not a fully double-precision solver, in their last digits.
class ZSplineSolver
{
public:
    void setPoints(const QVector<QPointF> &points);

    // Fewer than two knots: x itself. Left of the first or right of the last knot: that
    // knot's y. Otherwise the cubic of the interval holding x.
    double evaluate(double x) const;

    const QVector<QPointF> &knots() const { return m_knots; }
    const QVector<double> &secondDerivatives() const { return m_secondDerivatives; }

private:
    QVector<QPointF> m_knots;
    QVector<double> m_secondDerivatives;
};
