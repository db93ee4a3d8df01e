/*
 * Adds rounded corners to the tailed rectangle and shifts the limits of the tail base with them.
 * setControlPoint() clamps the corner ratio and derives the base centre and minimum from it, which
 * the inherited code reads when it places the two base points.
 */
#include "visuals/CommonGeometry/ZRoundTail.h"

#include <QtGlobal>

#include <algorithm>

namespace {
const int kTailHandle = 5;
const int kCornerHandle = 6;
} // namespace

ZRoundTail::ZRoundTail(QObject *parent) : ZRectangleTail(parent)
{
    // The tail base limits that the corner ratio 0.1 gives.
    m_tailBaseCentre = 0.3;
    m_tailBaseMinimum = 0.31;
}

ZRoundTail::~ZRoundTail() = default;

void ZRoundTail::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index == kTailHandle) {
        m_hasLoadedTailHandle = _loading > 0;
        m_loadedTailHandle = pos;
    }
    if (index != kCornerHandle) {
        ZRectangleTail::setControlPoint(index, pos, modifiers, creating);
        return;
    }
    const double s = shortSide();
    if (s != 0)
        m_cornerRatio = (pos.x() - m_rect.x()) / (sgn(m_rect.width()) * s);
    m_cornerRatio = qBound(0.0, m_cornerRatio, 0.2);
    // Halfway between the end of the corner and the middle of the edge. As the tail base end stops
    // at 0.49, its mirror stays at least 0.01 beyond the ratio: for 0.1 the centre is 0.3 and the
    // mirror at least 0.6 - 0.49 = 0.11.
    m_tailBaseCentre = (0.5 - m_cornerRatio) * 0.5 + m_cornerRatio;
    m_tailBaseMinimum = m_tailBaseCentre + 0.01;
    if (_loading > 0 && m_hasLoadedTailHandle) {
        m_hasLoadedTailHandle = false;
        // A corner ratio of 0.02 gives the minimum 0.27. A saved base end of 0.28, first raised to
        // 0.31 under the default ratio 0.1, gets its value back here.
        ZRectangleTail::setControlPoint(kTailHandle, m_loadedTailHandle, modifiers, creating);
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZRoundTail::controlPointCount() const
{
    return 7;
}

QPointF ZRoundTail::controlPoint(int index)
{
    if (index != kCornerHandle)
        return ZRectangleTail::controlPoint(index);
    const double offset =
        std::min({ absWidth() / 2, absHeight() / 2, m_cornerRatio * shortSide() });
    return QPointF(m_rect.x() + sgn(m_rect.width()) * offset, m_rect.y());
}

ZControlPointType ZRoundTail::controlPointType(int index)
{
    if (index == kCornerHandle)
        return ZP_OUTER;
    return ZRectangleTail::controlPointType(index);
}

QPainterPath ZRoundTail::path()
{
    const double radius = m_cornerRatio * shortSide();
    QPainterPath body;
    body.addRoundedRect(m_rect, radius, radius, Qt::AbsoluteSize);
    // addRoundedRect normalises the rectangle, so the body runs clockwise.
    return withTail(body);
}
