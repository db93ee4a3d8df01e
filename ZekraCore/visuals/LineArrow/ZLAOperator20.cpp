#include "visuals/LineArrow/ZLAOperator20.h"

#include "runtime/ZMath.h"
#include "visuals/ZClassRegistry.h"

#include <QRectF>
#include <QTransform>

namespace {
const ZClassRegistrar registrar("ZLAOperator20", &zCreateClassAs<ZLAOperatorBase, ZLAOperator20>);
} // namespace

double ZLAOperator20::computeLength(double width, double penWidth) const
{
    Q_UNUSED(width)
    return penWidth / 2;
}

void ZLAOperator20::buildHead()
{
    // The arc is laid out for a line running along +x (the circle lies in front of the tip
    // and the arc passes through it), then turned about the tip to the line's direction, so
    // it stays centred on the line whatever way the line runs.
    const double angle = ZMath::getAngleByLine(m_basePoint, m_tipPoint);
    const QRectF square(m_tipPoint.x(), m_tipPoint.y() - m_width / 2, m_width, m_width);
    QPainterPath arc;
    arc.arcMoveTo(square, 120);
    arc.arcTo(square, 120, 120);
    QTransform turn;
    turn.translate(m_tipPoint.x(), m_tipPoint.y());
    turn.rotate(-angle);
    turn.translate(-m_tipPoint.x(), -m_tipPoint.y());
    m_headPath = turn.map(arc);
}
