#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"

#include <QString>

// The value string of the gradient parameter records, as documents ("fillGradientPara" and
// "penGradientPara" of a shape's "style_data") and shape-style templates store them:
//
//   gradient_para(locationX,locationY,indent,angle,type)
//
// The four doubles are written in the shortest form that reads back to the same value, the
// type as a decimal integer; for example gradient_para(0.5,0.5,80,0,1).
namespace zss {

ZEKRACORE_EXPORT QString gradientParaToString(const ZGradientParaFill &para);
ZEKRACORE_EXPORT QString gradientParaToString(const ZGradientParaPen &para);

// Reads the text between the first "(" and the last ")" (the tag before it is not looked at):
// exactly five finite numbers become locationX, locationY, indent, angle and type (the last
// truncated towards zero, limited to the int range). Anything else - no parentheses, another
// count, a piece that is no number, NaN or infinity - leaves para unchanged and gives false.
ZEKRACORE_EXPORT bool gradientParaFromString(const QString &text, ZGradientParaFill &para);
ZEKRACORE_EXPORT bool gradientParaFromString(const QString &text, ZGradientParaPen &para);

} // namespace zss
