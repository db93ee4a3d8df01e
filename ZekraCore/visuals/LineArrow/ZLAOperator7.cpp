/*
 * Registers head type 7 and builds a four-point area whose notch, cut and hide test share one
 * distance, e. The opening angle comes from the class but the notch angle from the type number
 * given to setup, so the two must match.
 */
#include "visuals/LineArrow/ZLAOperator7.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator7", &zCreateClassAs<ZLAOperatorBase, ZLAOperator7>);
} // namespace

bool ZLAOperator7::isOutlineHead() const
{
    return false;
}

double ZLAOperator7::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return width / (2 * std::tan(headAngle()));
}

double ZLAOperator7::headAngle() const
{
    return qDegreesToRadians(26.5);
}

void ZLAOperator7::buildHead()
{
    double notchDegrees = 45;
    if (m_arrowType == 8)
        notchDegrees = 40;
    else if (m_arrowType == 9)
        notchDegrees = 26.5;
    // For type 7, width 10 gives length 10.03 and a notch 5.03 behind the tip.
    const double halfWidth = m_width / 2;
    // The notch lies e behind the tip; the line ends there.
    const double e = m_length - halfWidth / std::tan(qDegreesToRadians(notchDegrees));
    const QPointF q = pointFromTip(e);
    m_cutPercent = percentFromTip(e);
    // Measured from the tip through the notch, so the wings stay symmetric on a curved line.
    m_basePoint = dirPoint(m_tipPoint, q, m_length);

    QPainterPath head;
    addClosedPolygon(head,
                     { q, leftPoint(m_basePoint, m_tipPoint, halfWidth), m_tipPoint,
                       rightPoint(m_basePoint, m_tipPoint, halfWidth) });
    m_headPath = head;
    m_hideLine = e >= m_linePath.length();
}
