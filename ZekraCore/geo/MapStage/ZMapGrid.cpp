#include "geo/MapStage/ZMapGrid.h"

ZMapGrid::ZMapGrid(ZMapStage *stage, const QString &gridType)
    : QObject(nullptr), m_gridType(gridType)
{
    Q_UNUSED(stage)
}

ZMapGrid::~ZMapGrid() = default;

void ZMapGrid::setGridType(const QString &gridType)
{
    if (gridType == m_gridType)
        return;
    m_gridType = gridType;
    emit gridStyleChanged();
}

void ZMapGrid::draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect)
{
    Q_UNUSED(painter)
    Q_UNUSED(stage)
    Q_UNUSED(gridRect)
}
