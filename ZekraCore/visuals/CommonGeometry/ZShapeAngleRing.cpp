/*
 * Draws the part of a ring between two angles as one closed outline, along the inner ellipse and
 * back along the outer one. Handles 5 and 6 set the angles; handle 4 sets the inner ratio,
 * measured along the line at the start angle, so that angle must be right first. The stored angles
 * may lie outside 0..360, and the getters and the sweep wrap them.
 */
#include "visuals/CommonGeometry/ZShapeAngleRing.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLineF>
#include <QtGlobal>

namespace {
// A saved angle that is a finite number replaces the stored one.
void takeSavedAngle(const QJsonValue &saved, double &angle)
{
    if (saved.isDouble() && std::isfinite(saved.toDouble()))
        angle = saved.toDouble();
}
} // namespace

ZShapeAngleRing::ZShapeAngleRing(QObject *parent) : ZCircleRing(parent) { }

ZShapeAngleRing::~ZShapeAngleRing() = default;

void ZShapeAngleRing::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    double value = 0;
    switch (index) {
    case 4:
        // When no ratio can be found the old one stays, but the signal and the base call still
        // follow.
        if (innerRatioAt(pos, &value))
            m_innerRatio = value;
        emit innerRadiuChanged();
        break;
    case 5:
        takeHandleAngle(pos, m_endAngle);
        emit endAngleChanged();
        break;
    case 6:
        takeHandleAngle(pos, m_startAngle);
        emit startAngleChanged();
        break;
    default:
        ZCircleRing::setControlPoint(index, pos, modifiers, creating);
        return;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

bool ZShapeAngleRing::innerRatioAt(const QPointF &pos, double *ratio) const
{
    if (!hasArea())
        return false;
    // c: where the inner ellipse's point at the start angle lies for ratio 0 (the centre of a
    // square); o: the outer ellipse's point there.
    const QPointF c = ellipsePoint(innerRect(0), m_startAngle);
    const QPointF o = ellipsePoint(m_rect, m_startAngle);
    // Two equal points give no direction to project onto.
    if (c == o)
        return false;
    const QLineF axis(c, o);
    // The normal starts at c, so moving it by pos - c takes it through pos, and q becomes the foot
    // of pos on the axis. With c (50, 50), o (50, 0) and pos (70, 20), q is (50, 20).
    QLineF across = axis.normalVector();
    across.translate(pos - c);
    QPointF q;
    if (axis.intersects(across, &q) == QLineF::NoIntersection)
        return false;

    const float d1 = float(QLineF(q, c).length());
    const float d2 = float(QLineF(q, o).length());
    const float d3 = float(QLineF(o, c).length());
    // q, c and o lie on one line, so the longest distance tells which point is in the middle. With
    // c at 0 and o at 50, q at -10 gives d1 10, d2 60 and d3 50: c is in the middle and the ratio
    // is 0.
    if (d2 >= d1 && d2 >= d3) {
        // Beyond the centre.
        *ratio = 0;
        return true;
    }
    if (d1 >= d2 && d1 >= d3) {
        // Beyond the outer ellipse.
        *ratio = 1;
        return true;
    }

    // The inner point moves away from c as the ratio grows.
    double lo = 0;
    // Bisection keeps the wanted ratio between lo and hi. If d1 is 30 and ratio 0.5 gives a
    // distance of 25, lo rises to 0.5 and 0.75 is tried next. The loop limit ends the search even
    // if neither fuzzy comparison is met.
    double hi = 1;
    double middle = 0.5;
    for (int halvings = 0; halvings <= 100; ++halvings) {
        middle = qBound(0.0, (lo + hi) / 2, 1.0);
        const double e = QLineF(c, ellipsePoint(innerRect(middle), m_startAngle)).length();
        if (fuzzyEqual(e, d1) || fuzzyEqual(lo, hi))
            break;
        if (d1 <= e)
            hi = middle;
        else
            lo = middle;
    }
    *ratio = middle;
    return true;
}

int ZShapeAngleRing::controlPointCount() const
{
    return 7;
}

QPointF ZShapeAngleRing::controlPoint(int index)
{
    switch (index) {
    case 4:
        // Depends on the start angle too, so moving handle 6 also moves this one.
        return ellipsePoint(innerRect(m_innerRatio), m_startAngle);
    case 5:
        return ellipsePoint(m_rect, m_endAngle);
    case 6:
        return ellipsePoint(m_rect, m_startAngle);
    default:
        return corner(index);
    }
}

QPainterPath ZShapeAngleRing::path()
{
    // Wrapping carries the sweep across zero: from 350 to 10 the difference is -340 and the sweep
    // 20.
    const double sweep = wrap360(m_endAngle - m_startAngle);
    const QRectF inner = innerRect(m_innerRatio);
    QPainterPath path;
    // A moveTo in place of arcMoveTo: an inner ellipse shrunk to a point starts there too.
    path.moveTo(ellipsePoint(inner, m_startAngle));
    path.arcTo(inner, m_startAngle, sweep);
    path.lineTo(ellipsePoint(m_rect, m_endAngle));
    // The negative sweep runs back from the end angle to the start angle, so closing the subpath
    // adds the straight edge there.
    path.arcTo(m_rect, m_endAngle, -sweep);
    path.closeSubpath();
    return path;
}

bool ZShapeAngleRing::onSerialize(QJsonObject &json, bool load)
{
    ZCircleRing::onSerialize(json, load);
    if (!load) {
        json.insert(QStringLiteral("startangle"), m_startAngle);
        json.insert(QStringLiteral("endangle"), m_endAngle);
        return true;
    }
    // Documents written without them keep the angles their handles gave.
    takeSavedAngle(json.value(QStringLiteral("startangle")), m_startAngle);
    takeSavedAngle(json.value(QStringLiteral("endangle")), m_endAngle);
    emit startAngleChanged();
    emit endAngleChanged();
    // The angles were written directly, so corner 0 is passed at its present place just to make
    // the base class announce the change.
    ZNativeGeometry::setControlPoint(0, corner(0), 0, false);
    return true;
}

double ZShapeAngleRing::startAngle() const
{
    return wrap360(m_startAngle);
}

double ZShapeAngleRing::endAngle() const
{
    return wrap360(m_endAngle);
}

void ZShapeAngleRing::setStartAngle(double angle)
{
    setAngleProperty(m_startAngle, angle, [this] { emit startAngleChanged(); });
}

void ZShapeAngleRing::setEndAngle(double angle)
{
    setAngleProperty(m_endAngle, angle, [this] { emit endAngleChanged(); });
}
