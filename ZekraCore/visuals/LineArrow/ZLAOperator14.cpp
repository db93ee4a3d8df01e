/*
 * Registers and draws a diamond outline around the tip, pulled in to leave room for its stroke.
 */
#include "visuals/LineArrow/ZLAOperator14.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator14", &zCreateClassAs<ZLAOperatorBase, ZLAOperator14>);
} // namespace

bool ZLAOperator14::isCenteredOnTip() const
{
    return true;
}

double ZLAOperator14::lineOverlap() const
{
    // The same amount that buildHead takes off each half diagonal, so the line is extended to the
    // pulled-in back corner.
    return m_penWidth / (2 * std::sin(qDegreesToRadians(45.0)));
}

void ZLAOperator14::buildHead()
{
    // Half the diagonal, less the part the stroke adds outside the corners.
    const double e = m_length / 2 - m_penWidth / (2 * std::sin(qDegreesToRadians(45.0)));
    const QPointF back = dirPoint(m_tipPoint, m_basePoint, e);
    // Twice e from the back corner passes through the tip to the opposite corner.
    const QPointF front = dirPoint(back, m_tipPoint, 2 * e);
    QPainterPath head;
    addClosedPolygon(
        head, { back, rightPoint(m_tipPoint, front, e), front, leftPoint(m_tipPoint, front, e) });
    m_headPath = head;
}
