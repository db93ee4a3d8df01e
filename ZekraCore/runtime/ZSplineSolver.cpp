#include "runtime/ZSplineSolver.h"

#include "runtime/ZFinite.h"

#include <cmath>
#include <limits>

namespace {
struct Row
{
    float a = 0.0f; // sub-diagonal
    float b = 0.0f; // diagonal
    float c = 0.0f; // super-diagonal
};
} // namespace

void ZSplineSolver::setPoints(const QVector<QPointF> &points)
{
    m_knots.clear();
    double threshold = std::numeric_limits<double>::lowest();
    for (const QPointF &point : points) {
        // A non-finite coordinate would turn the whole solution into NaN.
        if (!zIsFinite(point))
            continue;
        if (point.x() > threshold) {
            m_knots.append(point);
            threshold = point.x();
        }
    }

    const int n = m_knots.size();
    m_secondDerivatives.fill(0.0, n);
    if (n < 3)
        return; // both ends have second derivative 0: nothing to solve

    QVector<Row> m(n);
    QVector<double> r(n, 0.0);
    m[0].b = 1.0f;
    for (int i = 1; i < n - 1; ++i) {
        const double x0 = m_knots[i - 1].x(), x1 = m_knots[i].x(), x2 = m_knots[i + 1].x();
        const double y0 = m_knots[i - 1].y(), y1 = m_knots[i].y(), y2 = m_knots[i + 1].y();
        m[i].a = float((x1 - x0) / 6.0);
        m[i].b = float((x2 - x0) / 3.0);
        m[i].c = float((x2 - x1) / 6.0);
        r[i] = (y2 - y1) / (x2 - x1) - (y1 - y0) / (x1 - x0);
    }
    m[n - 1].b = 1.0f;

    for (int i = 1; i < n; ++i) {
        const double k = double(m[i].a / m[i - 1].b);
        m[i].b = float(m[i].b - m[i - 1].c * k);
        m[i].a = 0.0f;
        r[i] = r[i] - r[i - 1] * k;
    }
    for (int i = n - 2; i >= 0; --i) {
        const double k = double(m[i].c / m[i + 1].b);
        m[i].b = float(m[i].b - m[i + 1].a * k);
        m[i].c = 0.0f;
        r[i] = r[i] - r[i + 1] * k;
    }

    bool finite = true;
    for (int i = 0; i < n; ++i) {
        m_secondDerivatives[i] = r[i] / m[i].b;
        finite = finite && std::isfinite(m_secondDerivatives[i]);
    }
    // Knots closer than single precision can tell apart (or spread wider than it can hold)
    // leave a zero or infinite diagonal: the curve then runs straight between the knots
    // rather than becoming NaN everywhere.
    if (!finite)
        m_secondDerivatives.fill(0.0);
}

double ZSplineSolver::evaluate(double x) const
{
    const int n = m_knots.size();
    if (n < 2)
        return x;
    if (x <= m_knots.first().x())
        return m_knots.first().y();
    if (x >= m_knots.last().x())
        return m_knots.last().y();

    int hi = 1;
    while (hi < n - 1 && !(x < m_knots[hi].x()))
        ++hi;
    const int lo = hi - 1;
    const double h = m_knots[hi].x() - m_knots[lo].x();
    const double t = (x - m_knots[lo].x()) / h;
    const double u = 1.0 - t;
    double y = u * m_knots[lo].y() + t * m_knots[hi].y();
    const double slo = m_secondDerivatives[lo], shi = m_secondDerivatives[hi];
    if (slo != 0.0 || shi != 0.0)
        y += ((t * t * t - t) * shi + (u * u * u - u) * slo) * h * h / 6.0;
    return y;
}
