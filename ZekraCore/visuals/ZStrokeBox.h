#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QRectF>

class QPainterPath;
class QPen;

namespace zstroke {

// The bounding rectangle of QPainterPathStroker(pen).createStroke(path), the same to the last
// bit. For a solid pen (style Qt::SolidLine or Qt::NoPen, which the stroker treats alike) the
// stroke is built with Qt's stroker into a path of this thread that keeps its memory from one
// call to the next, instead of a new path per call that grows element by element: the same
// elements in the same order, so the same box. Other pens go through createStroke. Safe to call
// from several threads at once.
ZEKRACORE_EXPORT QRectF strokeBox(const QPen &pen, const QPainterPath &path);

} // namespace zstroke
