#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZGradientParaRecord.h"

#include <QMetaType>

// The parameters from which a shape builds the gradient of its pen's brush
// (ZStyleShape::setPenGradient), kept beside the brush because the brush alone cannot give
// them back. The numbers mean what they mean for a fill (ZGradientParaFill), except that a
// radial gradient's radius is indent / 100 of the box (a fill's: indent / 200). In documents
// and style templates the record is one value string (ZGradientPara.h).
struct ZEKRACORE_EXPORT ZGradientParaPen : ZGradientParaRecord<ZGradientParaPen>
{
};

Q_DECLARE_METATYPE(ZGradientParaPen)
