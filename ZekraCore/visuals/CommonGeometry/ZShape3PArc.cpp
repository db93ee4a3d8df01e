/*
 * Keeps a growing list of points and draws its first three as an open polyline. Points come in
 * singly through setControlPoint, or all together through setPoints, which swaps the list without
 * calling the base class. The list can be shorter than the fixed count of three control points, so
 * the readers have to cope with missing entries.
 */
#include "visuals/CommonGeometry/ZShape3PArc.h"

#include "runtime/ZFinite.h"
#include "runtime/ZMath.h"

#include <QJSValue>
#include <QJsonValue>
#include <QLineF>
#include <QVariantList>

#include <cmath>

namespace {
const QString kXdyRatio = QStringLiteral("xdyRatio");
} // namespace

ZShape3PArc::ZShape3PArc(QObject *parent) : ZNativeGeometry(true, true, parent) { }

ZShape3PArc::~ZShape3PArc() = default;

void ZShape3PArc::setStartAngle(double) { }

void ZShape3PArc::setEndAngle(double) { }

void ZShape3PArc::setXdyRatio(double ratio)
{
    // The comparison is relative: with 1.0 stored, a difference of about 1e-12 or less counts as
    // unchanged and emits nothing.
    if (!std::isfinite(ratio) || qFuzzyCompare(m_xdyRatio, ratio))
        return;
    m_xdyRatio = ratio;
    emit xdyRatioChanged();
}

void ZShape3PArc::setPoints(const QVariant &pts, bool)
{
    // A script array may arrive wrapped as a script value.
    const QVariant value =
        pts.userType() == qMetaTypeId<QJSValue>() ? pts.value<QJSValue>().toVariant() : pts;
    QList<QPointF> points;
    if (value.canConvert<QVariantList>())
        points = variantListToPoints(value.toList());
    // Checked before m_points is touched, so a refused list leaves the earlier points in place.
    for (const QPointF &p : qAsConst(points)) {
        if (!zIsFinite(p))
            return;
    }

    if (points.size() == 2) {
        const QPointF middle = (points.at(0) + points.at(1)) / 2;
        const double offset = QLineF(points.at(0), points.at(1)).length() / 4;
        // For (0, 0) and (100, 0) the middle is (50, 0) and the offset 25, so the third point lies
        // 25 above the middle.
        points.append(ZMath::getOffsetAnglePoint(middle, points.at(1), 90, true, offset));
    }
    m_points = points;
}

void ZShape3PArc::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (!zIsFinite(pos))
        return;
    if (creating) {
        // The index only tells whether the point is new; append puts it at the end whatever the
        // index. An index already stored returns before the base call, so nothing is announced.
        if (index < m_points.size())
            return;
        m_points.append(pos);
    } else {
        // Only stored points move: an index without one has nothing to move.
        if (index < 0 || index > 2 || index >= m_points.size())
            return;
        m_points[index] = pos;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShape3PArc::controlPointCount() const
{
    return 3;
}

QPointF ZShape3PArc::controlPoint(int index)
{
    // value() gives a default point for a missing entry, where at() would read out of range.
    return m_points.value(index);
}

ZControlPointType ZShape3PArc::controlPointType(int)
{
    return ZP_OUTER;
}

QPainterPath ZShape3PArc::path()
{
    QPainterPath path;
    if (m_points.size() < 3)
        return path;
    path.moveTo(m_points.at(0));
    path.lineTo(m_points.at(1));
    path.lineTo(m_points.at(2));
    return path;
}

bool ZShape3PArc::isClosed() const
{
    return false;
}

bool ZShape3PArc::enableTransformEditor() const
{
    return false;
}

int ZShape3PArc::getAnchorPointCount()
{
    return 2;
}

QPointF ZShape3PArc::getAnchorPointByIndex(int index)
{
    if (index == 0 || index == 1)
        return controlPoint(index);
    return QPointF(-1, -1);
}

void ZShape3PArc::resetEditorRect(const QRectF &, bool) { }

bool ZShape3PArc::onSerialize(QJsonObject &json, bool load)
{
    ZNativeGeometry::onSerialize(json, load);
    if (!load) {
        json.insert(kXdyRatio, m_xdyRatio);
        return true;
    }
    const QJsonValue ratio = json.value(kXdyRatio);
    // A missing key is not a double either, so the current ratio stays.
    if (ratio.isDouble())
        setXdyRatio(ratio.toDouble());
    return true;
}
