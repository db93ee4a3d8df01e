#pragma once

#include "runtime/ZekraCoreExport.h"

class QPainterPath;
class QRectF;

// Helpers that move a painter path into and out of the unit square, so that an outline can be
// re-fitted into any rectangle (shape paths, SVG and text outlines, style previews, brushes).

// Rewrites every element of the path relative to its bounding box B: x becomes
// (x - B.x) / B.width and y becomes (y - B.y) / B.height. A coordinate on an axis where B has
// no extent becomes 0, so the result always lies in the unit square and holds no NaN or
// infinity.
ZEKRACORE_EXPORT void normalizePathToUnitRect(QPainterPath &path);

// Rewrites every element (x, y) of the path to (rect.x + rect.width * x,
// rect.y + rect.height * y); a rectangle of negative width or height mirrors the path.
// False, with the path unchanged, when rect or any result is not a finite number.
ZEKRACORE_EXPORT bool mapPathFromUnitRect(const QRectF &rect, QPainterPath &path);
