#include "visuals/CommonGeometry/ZShapePolygon.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZFinite.h"
#include "runtime/ZMath.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/CommonGeometry/ZStrokeHit.h"

#include <QJSValue>
#include <QJsonValue>
#include <QVariantList>

#include <cmath>

namespace {
const QString kCurveRatio = QStringLiteral("curveRatio");
} // namespace

ZShapePolygon::ZShapePolygon(QObject *parent) : ZNativeGeometry(true, true, parent)
{
    setIsClosed(false);
}

ZShapePolygon::~ZShapePolygon() = default;

void ZShapePolygon::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (!zIsFinite(pos) || index < 0)
        return;
    const bool closed = isClosed();
    if (creating) {
        if (closed && index == 0) {
            // The first point of a closed polygon is also its duplicate at the end.
            if (m_points.isEmpty()) {
                m_points.append(pos);
                m_points.prepend(pos);
            } else {
                m_points.prepend(pos);
                m_points.last() = pos;
            }
            return;
        }
        // A closed polygon keeps its duplicate last.
        const int last = closed ? m_points.size() - 1 : m_points.size();
        if (index <= last)
            m_points.insert(index, pos);
        return;
    }

    if (index >= controlPointCount())
        return;
    m_points[index] = pos;
    if (closed && index == 0)
        m_points.last() = pos;
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShapePolygon::controlPointCount() const
{
    if (isClosed())
        return std::max(0, m_points.size() - 1);
    return m_points.size();
}

QPointF ZShapePolygon::controlPoint(int index)
{
    if (index < 0 || index >= controlPointCount())
        return QPointF();
    return m_points.at(index);
}

ZControlPointType ZShapePolygon::controlPointType(int index)
{
    const int count = controlPointCount();
    if (index < 0 || index >= count)
        return ZP_UNKNOW;
    if (isClosed())
        return ZP_INNER;
    if (index == 0)
        return ZP_BEGIN;
    if (index == count - 1)
        return ZP_END;
    return ZP_INNER;
}

QPainterPath ZShapePolygon::path()
{
    return ZMilitaryMath::curvePoints(m_points, m_curveRatio, isClosed() ? 1 : 0);
}

int ZShapePolygon::getAnchorPointCount()
{
    return controlPointCount();
}

QPointF ZShapePolygon::getAnchorPointByIndex(int index)
{
    if (index < 0 || index >= controlPointCount())
        return QPointF(-1, -1);
    return m_points.at(index);
}

void ZShapePolygon::resetEditorRect(const QRectF &rect, bool)
{
    QList<QPointF> points = m_points;
    if (!ZShapeLine::refitPoints(points, path().boundingRect(), rect))
        return;
    m_points = points;
    ZNativeGeometry::setControlPoint(0, m_points.value(0), 0, false);
}

bool ZShapePolygon::insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                           int &subIndex)
{
    return ZStrokeHit::insertionTest(
        this, pos, wholePath, index, subIndex, [this, &index](const ZStrokeHit &hit) {
            // The curve builder draws cubic segments only: elements i, i + 1 and i + 2 of a segment
            // follow the end point of the one before it, so segment j ends at element 3j.
            const QPainterPath outline = path();
            QPointF start;
            for (int i = 0; i < outline.elementCount(); ++i) {
                const QPainterPath::Element element = outline.elementAt(i);
                if (element.type != QPainterPath::CurveToElement ||
                    i + 2 >= outline.elementCount()) {
                    start = element;
                    continue;
                }
                QPainterPath segment(start);
                segment.cubicTo(element, outline.elementAt(i + 1), outline.elementAt(i + 2));
                if (hit.meets(segment)) {
                    index = (i + 2) / 3;
                    break;
                }
                start = outline.elementAt(i + 2);
                i += 2;
            }
            return true;
        });
}

void ZShapePolygon::insertControlPoint(int index, int, const QPointF &anchor, const QPointF &,
                                       const QPointF &)
{
    if (!zIsFinite(anchor))
        return;
    const bool closed = isClosed();
    // Behind the duplicate of a closed polygon a point would end the outline after its close.
    const int last = closed && !m_points.isEmpty() ? m_points.size() - 1 : m_points.size();
    if (index < 0 || index > last)
        return;
    m_points.insert(index, anchor);
    if (closed && index == 0) {
        // The new first point is also the point the polygon closes on, so that an insertion
        // undoing the removal of point 0 gives the outline back.
        if (m_points.size() == 1)
            m_points.append(anchor);
        else
            m_points.last() = anchor;
    }
    ZNativeGeometry::setControlPoint(index, anchor, 0, false);
}

bool ZShapePolygon::removeControlPoint(int index, int &, bool testOnly, QPointF &anchor, QPointF &,
                                       QPointF &)
{
    // The duplicate of a closed polygon is no point of its own: taking it out would close the
    // polygon on its last real point.
    if (m_points.size() < 5 || index < 0 || index >= controlPointCount())
        return false;
    if (testOnly)
        return true;
    if (isClosed() && index == 0)
        m_points.last() = m_points.at(1);
    anchor = m_points.takeAt(index);
    ZNativeGeometry::setControlPoint(index, anchor, 0, false);
    return true;
}

bool ZShapePolygon::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        ZNativeGeometry::onSerialize(json, false);
        json.insert(kCurveRatio, m_curveRatio);
        return true;
    }
    m_points.clear();
    ZNativeGeometry::onSerialize(json, true);
    const QJsonValue ratio = json.value(kCurveRatio);
    if (ratio.isDouble())
        setCurveRatio(ratio.toDouble());
    return true;
}

void ZShapePolygon::setCurveRatio(double ratio)
{
    setOutlineParameter(m_curveRatio, ratio, [this] { emit curveRatioChanged(); });
}

void ZShapePolygon::setPointList(const QList<QPointF> &points, bool isInCreate)
{
    for (const QPointF &p : points) {
        if (!zIsFinite(p))
            return;
    }
    m_points = points;
    if (isInCreate || m_points.size() < 2)
        return;
    if (ZMath::distance(m_points.first(), m_points.last()) < 5) {
        m_points.last() = m_points.first();
        setIsClosed(true);
    }
}

void ZShapePolygon::setPoints(const QVariant &pts, bool isInCreate)
{
    // A script array may arrive wrapped as a script value.
    const QVariant value =
        pts.userType() == qMetaTypeId<QJSValue>() ? pts.value<QJSValue>().toVariant() : pts;
    if (!value.canConvert<QVariantList>())
        return;
    setPointList(variantListToPoints(value.toList()), isInCreate);
}
