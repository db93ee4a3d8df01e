#include "document/ZItemPlacement.h"

#include <QQuickItem>

void ZItemPlacement::setPositionExactly(QQuickItem *item, const QPointF &position)
{
    if (!item)
        return;
    // One move where setPosition takes it; the rounding it skips, coordinate by coordinate.
    item->setPosition(position);
    item->setX(position.x());
    item->setY(position.y());
}
