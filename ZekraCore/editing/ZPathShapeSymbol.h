#pragma once

#include "runtime/ZekraCoreExport.h"

class QColor;
class QPainterPath;
class QString;
class ZSymbol;

// A new symbol of the built-in shape group whose geometry is outline (page coordinates),
// filled solid with fill, without a line, named name. The caller adds it to a page; null when
// the shape group gives no path shape (the core does not run, or its template changed).
ZEKRACORE_EXPORT ZSymbol *makePathShapeSymbol(const QPainterPath &outline, const QColor &fill,
                                              const QString &name);
