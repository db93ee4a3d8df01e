/*
 * Converts the tip and the tail handle between item coordinates and positions relative to the
 * reference rectangle. Edits store the tip as fractions of that rectangle and reads scale them
 * back, so the tip follows when the rectangle moves or resizes. What the tail handle changes is
 * left to the subclass.
 */
#include "visuals/CommonGeometry/ZTailGeometry.h"

ZTailGeometry::ZTailGeometry(double tipX, double tipY, QObject *parent)
    : ZRectRefGeometry(true, true, parent), m_tipX(tipX), m_tipY(tipY)
{ }

ZTailGeometry::~ZTailGeometry() = default;

void ZTailGeometry::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    QPointF unit;
    switch (index) {
    case 4:
        if (unitPosition(pos, &unit)) {
            m_tipX = unit.x();
            m_tipY = unit.y();
        }
        break;
    case 5:
        if (unitPosition(pos, &unit))
            setTailHandle(unit);
        break;
    default:
        moveCorner(index, pos);
        break;
    }
    // Runs for every index, after the new state is stored.
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZTailGeometry::controlPointCount() const
{
    return 6;
}

QPointF ZTailGeometry::controlPoint(int index)
{
    switch (index) {
    case 4:
        return tip();
    case 5:
        return tailHandle();
    default:
        return corner(index);
    }
}

ZControlPointType ZTailGeometry::controlPointType(int index)
{
    if (index >= 0 && index < 4)
        return ZP_INNER;
    if (index == 4)
        return ZP_END;
    if (index == 5)
        return ZP_OUTER;
    return ZP_UNKNOW;
}

bool ZTailGeometry::enableTransformEditor() const
{
    return false;
}

QPointF ZTailGeometry::tip() const
{
    // With the rectangle at x 10 and 100 wide, m_tipX 1.2 puts the tip at x 130.
    return QPointF(m_rect.x() + m_tipX * m_rect.width(), m_rect.y() + m_tipY * m_rect.height());
}
