#pragma once

#include "runtime/ZekraCoreExport.h"

class QColor;
class QPainterPath;
class ZSymbol;

// A new symbol of the built-in shape group whose geometry is outline (page coordinates),
// filled solid with fill, without a line and without a name: the page the caller adds it to
// names it as a new shape ("形状3"). Null when the shape group gives no path shape (the core
// does not run, or its template changed).
ZEKRACORE_EXPORT ZSymbol *makePathShapeSymbol(const QPainterPath &outline, const QColor &fill);
