/*
 * Keeps a line as two points and derives its outline, handles and anchor points from them.
 * setControlPoint writes one point, while resetEditorRect moves both through refitPoints, a static
 * helper that the polygon uses as well. Both routes end in ZNativeGeometry::setControlPoint, which
 * emits the signals.
 */
#include "visuals/CommonGeometry/ZShapeLine.h"

#include "runtime/ZFinite.h"

#include <cmath>

ZShapeLine::ZShapeLine(QObject *parent) : ZNativeGeometry(false, true, parent) { }

ZShapeLine::~ZShapeLine() = default;

void ZShapeLine::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    // A position that is not a number (from a damaged document, say) is never stored.
    if (zIsFinite(pos)) {
        if (index == 0)
            m_p0 = pos;
        else if (index == 1)
            m_p1 = pos;
    }
    // Reached also when nothing was stored; pos is then handed on as it came.
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShapeLine::controlPointCount() const
{
    return 2;
}

QPointF ZShapeLine::controlPoint(int index)
{
    switch (index) {
    case 0:
        return m_p0;
    case 1:
        return m_p1;
    default:
        return QPointF();
    }
}

ZControlPointType ZShapeLine::controlPointType(int index)
{
    switch (index) {
    case 0:
        return ZP_BEGIN;
    case 1:
        return ZP_END;
    default:
        return ZP_UNKNOW;
    }
}

QPainterPath ZShapeLine::path()
{
    QPainterPath path;
    path.moveTo(m_p0);
    path.lineTo(m_p1);
    return path;
}

bool ZShapeLine::isClosed() const
{
    return false;
}

bool ZShapeLine::enableTransformEditor() const
{
    return false;
}

int ZShapeLine::getAnchorPointCount()
{
    return 3;
}

QPointF ZShapeLine::getAnchorPointByIndex(int index)
{
    switch (index) {
    case 0:
        return m_p0;
    case 1:
        return (m_p0 + m_p1) / 2;
    case 2:
        return m_p1;
    default:
        return QPointF(-1, -1);
    }
}

void ZShapeLine::resetEditorRect(const QRectF &rect, bool)
{
    QList<QPointF> points { m_p0, m_p1 };
    if (!refitPoints(points, path().boundingRect(), rect))
        return;
    m_p0 = points.at(0);
    m_p1 = points.at(1);
    // Both points are stored by now, so a single call for index 0 is enough to announce the
    // change.
    ZNativeGeometry::setControlPoint(0, m_p0, 0, false);
}

bool ZShapeLine::refitPoints(QList<QPointF> &points, const QRectF &box, const QRectF &rect)
{
    // The target has no negative side, so the direction must be read from rect itself. A rect with
    // x 100 and width -50 gives target x 50, width 50 and mirrorX; u = 0.2 then turns into 0.8 and
    // lands at x 90.
    const QRectF target = rect.normalized();
    const bool mirrorX = rect.width() < 0;
    const bool mirrorY = rect.height() < 0;

    QList<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF &p : points) {
        // A level line has a box of height 0. The guard avoids the division, and both points land
        // on one horizontal edge of the target.
        double u = box.width() != 0 ? (p.x() - box.x()) / box.width() : 0;
        double v = box.height() != 0 ? (p.y() - box.y()) / box.height() : 0;
        if (mirrorX)
            u = 1 - u;
        if (mirrorY)
            v = 1 - v;
        const QPointF point(target.x() + target.width() * u, target.y() + target.height() * v);
        if (!zIsFinite(point))
            return false;
        mapped.append(point);
    }
    // Assigned after the loop, so one bad point cannot leave the caller with a half-mapped list.
    points = mapped;
    return true;
}
