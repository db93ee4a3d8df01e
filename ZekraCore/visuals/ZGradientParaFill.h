#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZGradientParaRecord.h"

#include <QMetaType>

// The parameters from which a shape builds its fill gradient (ZStyleShape::setGradient), kept
// beside the gradient brush because the brush alone cannot give them back.
//
// type: 0 linear, 1 radial, 2 conical, 3 reflected linear; any other value builds nothing.
// locationX, locationY: radial and conical: the centre in the shape's box (0..1, 0.5 the
// middle); linear: the ramp moves by (location - 0.5) * 2 box sizes.
// indent: linear: the percentage of the corner-to-corner span the colour ramp covers;
// radial: the radius measure (indent / 200 of the box for a fill).
// angle: the direction in degrees, clockwise on the screen from left-to-right (linear,
// conical).
//
// In documents and style templates the record is one value string (ZGradientPara.h).
struct ZEKRACORE_EXPORT ZGradientParaFill : ZGradientParaRecord<ZGradientParaFill>
{
};

Q_DECLARE_METATYPE(ZGradientParaFill)
