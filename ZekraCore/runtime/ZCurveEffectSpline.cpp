/*
 * Keeps an editable list of control points and evaluates the curve that a ZSplineSolver fits to
 * them. Each edit that takes effect ends up in rebuildSpline(), which filters the list into a
 * working copy, takes the x bounds from its ends and hands it to the solver. value() clamps to
 * those bounds, so bounds and solver must be updated together.
 */
#include "runtime/ZCurveEffectSpline.h"

#include "runtime/ZFinite.h"
#include "runtime/ZSplineSolver.h"

#include <QVector>

#include <cmath>

namespace {
QList<QPointF> identityPoints()
{
    return { QPointF(0.0, 0.0), QPointF(0.5, 0.5), QPointF(1.0, 1.0) };
}
} // namespace

ZCurveEffectSpline::ZCurveEffectSpline(QObject *parent)
    : QObject(parent), m_solver(new ZSplineSolver)
{
    // The list is still empty here, so this first build gives the identity curve and value() can
    // be called before a point is set.
    rebuildSpline();
}

ZCurveEffectSpline::~ZCurveEffectSpline() = default;

double ZCurveEffectSpline::value(double pos) const
{
    // A NaN argument counts as lying at or below the minimum.
    if (!(pos > m_minX))
        pos = m_minX;
    else if (pos >= m_maxX)
        pos = m_maxX;
    const double y = m_solver->evaluate(pos);
    // The negated test also turns a NaN from the solver into 0.
    if (!(y > 0.0))
        return 0.0;
    return y < 1.0 ? y : 1.0;
}

QPointF ZCurveEffectSpline::controlPoint(int index) const
{
    if (index < 0 || index >= m_controlPoints.size())
        return QPointF(0.0, 0.0);
    return m_controlPoints.at(index);
}

void ZCurveEffectSpline::setControlPoints(const QList<QPointF> &points)
{
    m_controlPoints = points;
    rebuildSpline();
    emit valueChanged();
}

void ZCurveEffectSpline::setControlPoint(int index, const QPointF &point)
{
    const int count = m_controlPoints.size();
    if (index < 0 || index >= count)
        return;
    const bool hasPrev = index >= 1;
    const bool hasNext = index < count - 1;
    const QPointF prev = hasPrev ? m_controlPoints.at(index - 1) : QPointF(0.0, 0.0);
    const QPointF next = hasNext ? m_controlPoints.at(index + 1) : QPointF(1.0, 1.0);

    double y = point.y() < 0.0 ? 0.0 : (point.y() > 1.0 ? 1.0 : point.y());
    double x = point.x();
    // A point moved past a real neighbour takes that neighbour's y as well; at an open end only x
    // is limited. With the next point at (0.6, 0.8), a move to (0.7, 0.2) stores (0.6, 0.8), while
    // moving the last point to (1.2, 0.4) stores (1, 0.4).
    if (point.x() > next.x()) {
        x = next.x();
        if (hasNext)
            y = next.y();
    } else if (point.x() < prev.x()) {
        x = prev.x();
        if (hasPrev)
            y = prev.y();
    }
    m_controlPoints[index] = QPointF(x, y);
    rebuildSpline();
    emit valueChanged();
}

int ZCurveEffectSpline::insertControlPoint(const QPointF &point)
{
    int index = 0;
    while (index < m_controlPoints.size() && m_controlPoints.at(index).x() < point.x())
        ++index;
    m_controlPoints.insert(index, point);
    rebuildSpline();
    emit valueChanged();
    return index;
}

void ZCurveEffectSpline::insertControlPointAt(int index, const QPointF &point)
{
    if (index <= 0)
        m_controlPoints.prepend(point);
    else if (index >= m_controlPoints.size())
        m_controlPoints.append(point);
    else
        m_controlPoints.insert(index, point);
    rebuildSpline();
    emit valueChanged();
}

void ZCurveEffectSpline::clearControlPoints()
{
    m_controlPoints.clear();
    // A directly connected slot that calls value() here still gets the previous curve, although
    // the list already reads empty.
    emit valueChanged();
    rebuildSpline();
}

void ZCurveEffectSpline::rebuildSpline()
{
    // Points with a coordinate that is not finite (from a damaged document) cannot be part
    // of a curve; they stay in the list but are left out of the working copy.
    QList<QPointF> points;
    points.reserve(m_controlPoints.size());
    for (const QPointF &point : qAsConst(m_controlPoints)) {
        if (zIsFinite(point))
            points.append(point);
    }

    if (points.size() < 2) {
        points = identityPoints();
    } else if (points.size() == 2) {
        // Two points become three: (0, 0.2) and (1, 0.8) gain (0.5, 0.5) between them. Points
        // within 1e-12 of each other in both coordinates count as equal.
        const QPointF a = points.at(0), b = points.at(1);
        if (std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12)
            points = identityPoints();
        else
            points.insert(1, QPointF((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0));
    }
    // The bounds follow list order; no smallest or largest x is searched for.
    m_minX = points.first().x();
    m_maxX = points.last().x();
    m_solver->setPoints(points.toVector());
}
