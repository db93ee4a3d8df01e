/*
 * Draws a ring from two ellipses and stores a single shape value, the inner ratio, from which the
 * handle, the radius property and the inner rectangle are all derived. Dragging handle 4, setting
 * the radius and loading a saved ratio each update that value, then emit the base signals and
 * innerRadiuChanged(). The ratio is relative to half the shorter side, so resizing the rectangle
 * changes the radius but leaves the ratio alone.
 */
#include "visuals/CommonGeometry/ZCircleRing.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <cmath>

namespace {
const QString kInnerRadiuRate = QStringLiteral("innerradiurate");
} // namespace

ZCircleRing::ZCircleRing(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZCircleRing::~ZCircleRing() = default;

void ZCircleRing::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index == 4) {
        if (hasArea()) {
            const double half = shortSide() / 2;
            double d = pos.x() - m_rect.x();
            if (m_rect.width() < 0)
                d = -d;
            // On a rectangle 100 by 60 at x 0, half is 30, so a handle at x 12 gives (30 - 12) /
            // 30 = 0.6, and controlPoint(4) leads back to x 12.
            const double ratio = (half - d) / half;
            if (std::isfinite(ratio))
                m_innerRatio = qBound(0.0, ratio, 1.0);
        }
    } else {
        moveCorner(index, pos);
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    // Emitted for the corners too, because a new shorter side changes both the radius and its
    // maximum.
    emit innerRadiuChanged();
}

int ZCircleRing::controlPointCount() const
{
    return 5;
}

QPointF ZCircleRing::controlPoint(int index)
{
    if (index == 4) {
        const double ratio = qBound(0.0, m_innerRatio, 1.0);
        return QPointF(m_rect.x() + sgn(m_rect.width()) * shortSide() / 2 * (1 - ratio),
                       m_rect.y() + m_rect.height() / 2);
    }
    return corner(index);
}

ZControlPointType ZCircleRing::controlPointType(int index)
{
    return index < 4 ? ZP_INNER : ZP_OUTER;
}

QPainterPath ZCircleRing::path()
{
    QPainterPath path;
    path.addEllipse(m_rect);
    path.addEllipse(innerRect(m_innerRatio));
    return path;
}

int ZCircleRing::getAnchorPointCount()
{
    return 9;
}

QPointF ZCircleRing::getAnchorPointByIndex(int index)
{
    return ellipseAnchorPoint(index);
}

double ZCircleRing::innerRadiu() const
{
    return shortSide() / 2 * qBound(0.0, m_innerRatio, 1.0);
}

void ZCircleRing::setInnerRadiu(double radiu)
{
    if (hasArea()) {
        const double ratio = radiu / (shortSide() / 2);
        if (std::isfinite(ratio))
            m_innerRatio = qBound(0.0, ratio, 1.0);
    }
    // Calls the base directly: the override here would derive the ratio again from the handle and
    // emit innerRadiuChanged() twice.
    ZNativeGeometry::setControlPoint(4, controlPoint(4), 0, false);
    emit innerRadiuChanged();
}

double ZCircleRing::maxInnerRadiu() const
{
    return shortSide() / 2;
}

QRectF ZCircleRing::innerRect(double ratio) const
{
    const double margin = shortSide() / 2 * (1 - qBound(0.0, ratio, 1.0));
    // A negative side needs the opposite sign to shrink: x 0 and width -100 with margin 18 become
    // x -18 and width -64.
    const double dx = m_rect.width() > 0 ? margin : -margin;
    const double dy = m_rect.height() > 0 ? margin : -margin;
    return m_rect.adjusted(dx, dy, -dx, -dy);
}

bool ZCircleRing::onSerialize(QJsonObject &json, bool load)
{
    ZRectRefGeometry::onSerialize(json, load);
    if (!load) {
        json.insert(kInnerRadiuRate, qBound(0.0, m_innerRatio, 1.0));
        return true;
    }
    // Documents written without the key keep the ratio their handle gave.
    const QJsonValue rate = json.value(kInnerRadiuRate);
    if (rate.isDouble() && std::isfinite(rate.toDouble())) {
        m_innerRatio = qBound(0.0, rate.toDouble(), 1.0);
        ZNativeGeometry::setControlPoint(4, controlPoint(4), 0, false);
        emit innerRadiuChanged();
    }
    return true;
}
