#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>

class QQuickItem;

// Placing items at saved positions to the last digit.
namespace ZItemPlacement {

// Moves item to position exactly. QQuickItem::setPosition compares the points fuzzily and
// ignores a position that differs from the current one only in its last digits, which is
// just what putting back a saved position after a turn about a centre (computed back) needs to
// set; the item's x and y are set one by one then, which compare exactly.
ZEKRACORE_EXPORT void setPositionExactly(QQuickItem *item, const QPointF &position);

} // namespace ZItemPlacement
