/*
 * Builds a list of 2N vertices that alternate between an outer and an inner radius, and serves the
 * outline, the anchor points and the polygon points from it. The list is a cache: a change to the
 * rectangle, the edge count or the inner ratio must be followed by updateVertices(), or those
 * readers show the old shape. setControlPoint() does this for drags, setStarMode() for the count
 * and the mode, and announceInnerRatio() for ratios set or loaded directly.
 */
#include "visuals/CommonGeometry/ZRegularPolygon.h"

#include "pathmath/ZMilitaryMath.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>
#include <QtMath>

#include <cmath>

namespace {
const QString kInnerRadiuRate = QStringLiteral("innerradiurate");
} // namespace

ZRegularPolygon::ZRegularPolygon(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZRegularPolygon::~ZRegularPolygon() = default;

void ZRegularPolygon::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index == 4) {
        if (hasArea()) {
            // The height keeps its sign, so a mirrored rectangle gives the same ratio. With the
            // top at 0 and a height of 100, a handle at y = 20 gives 0.5 - 0.2 = 0.3.
            const double ratio = 0.5 - (pos.y() - m_rect.y()) / m_rect.height();
            if (std::isfinite(ratio))
                m_innerRatio = ratio;
        }
    } else {
        moveCorner(index, pos);
    }
    m_innerRatio = qBound(0.0, m_innerRatio, 0.5);
    // Comes before the base call, so that whoever reacts to its signals already reads the new
    // vertices.
    updateVertices();
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    emit innerRadiuChanged();
}

int ZRegularPolygon::controlPointCount() const
{
    return m_starMode ? 5 : 4;
}

QPointF ZRegularPolygon::controlPoint(int index)
{
    if (index == 4)
        return m_starMode ? innerHandle() : QPointF();
    return corner(index);
}

ZControlPointType ZRegularPolygon::controlPointType(int index)
{
    return index == 4 ? ZP_OUTER : ZP_INNER;
}

QPainterPath ZRegularPolygon::path()
{
    QList<QPointF> points;
    points.reserve(m_vertices.size() + 1);
    for (const QPointF &vertex : m_vertices)
        points.append(vertex);
    if (!points.isEmpty()) {
        const QPointF first = points.first();
        const QPointF last = points.last();
        if (std::abs(last.x() - first.x()) > 1e-12 || std::abs(last.y() - first.y()) > 1e-12)
            points.append(first);
    }
    return ZMilitaryMath::curvePoints(points, m_curveRatio, 1);
}

int ZRegularPolygon::getAnchorPointCount()
{
    return 2 * m_edgeNum + 1;
}

QPointF ZRegularPolygon::getAnchorPointByIndex(int index)
{
    if (index == 0)
        return m_rect.center();
    // The list is empty until the first rebuild, so its size is checked beside the edge count;
    // otherwise at() could run out of range.
    if (index < 0 || index > 2 * m_edgeNum || index > m_vertices.size())
        return QPointF(-1, -1);
    return m_vertices.at(index - 1);
}

void ZRegularPolygon::setEdgeNum(int edgeNum)
{
    if (m_edgeNum == edgeNum)
        return;
    m_edgeNum = edgeNum;
    // Needed although the mode stays the same: it rebuilds the list for the new count and, outside
    // star mode, works out the ratio that belongs to it.
    setStarMode(m_starMode);
}

void ZRegularPolygon::setStarMode(bool starMode)
{
    m_starMode = starMode;
    if (m_starMode) {
        updateVertices();
    } else {
        // Every inner corner on the middle of an edge of the regular N-gon. No polygon has
        // no edges: the ratio then keeps its value.
        const double ratio = std::cos(qDegreesToRadians(180.0 / m_edgeNum)) * 0.5;
        // N = 4 gives cos(45 degrees) / 2, about 0.354, and N = 3 gives 0.25. With N = 0 the angle
        // is infinite and its cosine is not a number.
        if (std::isfinite(ratio))
            m_innerRatio = ratio;
        announceInnerRatio();
    }
    emit needUpdateBBX();
    emit dataChanged();
}

double ZRegularPolygon::innerRadiu() const
{
    return shortSide() * qBound(0.0, m_innerRatio, 0.5);
}

void ZRegularPolygon::setInnerRadiuLength(double radiu)
{
    if (hasArea()) {
        const double ratio = radiu / shortSide();
        if (std::isfinite(ratio))
            m_innerRatio = qBound(0.0, ratio, 0.5);
    }
    announceInnerRatio();
}

void ZRegularPolygon::setInnerRadiu(double radiu)
{
    if (std::isfinite(radiu))
        m_innerRatio = radiu;
    announceInnerRatio();
}

double ZRegularPolygon::maxInnerRadiu() const
{
    return shortSide() / 2;
}

void ZRegularPolygon::setCurveRatio(double ratio)
{
    setOutlineParameter(m_curveRatio, ratio, [this] { emit curveRatioChanged(); });
}

QList<QPointF> ZRegularPolygon::polygonPoints() const
{
    QList<QPointF> points;
    for (int i = 0; i < m_vertices.size(); ++i) {
        if (m_starMode || i % 2 == 0)
            points.append(m_vertices.at(i));
    }
    return points;
}

void ZRegularPolygon::updateVertices()
{
    m_vertices.clear();
    const int count = 2 * m_edgeNum;
    if (count <= 0)
        return;
    const double step = 360.0 / count;
    m_vertices.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The -90 degrees start the list at the top, as y grows downwards: for i = 0 the cosine is
        // 0 and the sine -1, which gives (x + width / 2, y).
        const double a = qDegreesToRadians(i * step - 90);
        const double r = i % 2 == 0 ? 0.5 : m_innerRatio;
        m_vertices.append(QPointF(m_rect.x() + (std::cos(a) * r + 0.5) * m_rect.width(),
                                  m_rect.y() + (std::sin(a) * r + 0.5) * m_rect.height()));
    }
}

QPointF ZRegularPolygon::innerHandle() const
{
    return QPointF(m_rect.x() + m_rect.width() / 2,
                   m_rect.y() + (0.5 - m_innerRatio) * m_rect.height());
}

void ZRegularPolygon::announceInnerRatio()
{
    updateVertices();
    // This class's own setControlPoint() would read the ratio back from the handle position and
    // clamp it; the base call leaves it as set.
    ZNativeGeometry::setControlPoint(4, innerHandle(), 0, false);
    emit innerRadiuChanged();
}

bool ZRegularPolygon::onSerialize(QJsonObject &json, bool load)
{
    ZRectRefGeometry::onSerialize(json, load);
    if (!load) {
        if (m_starMode)
            json.insert(kInnerRadiuRate, qBound(0.0, m_innerRatio, 0.5));
        return true;
    }
    const QJsonValue rate = json.value(kInnerRadiuRate);
    // Star mode must be on before loading, otherwise the saved ratio is passed over. A missing key
    // is not a double and leaves the ratio alone too.
    if (m_starMode && rate.isDouble() && std::isfinite(rate.toDouble())) {
        m_innerRatio = qBound(0.0, rate.toDouble(), 0.5);
        announceInnerRatio();
    }
    return true;
}
