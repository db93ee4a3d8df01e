#include "geo/MapStage/ZMapBorderBase.h"

ZMapBorderBase::ZMapBorderBase(QObject *parent) : QObject(parent) { }

ZMapBorderBase::~ZMapBorderBase() = default;

ZMapBorderBase *ZMapBorderBase::createMapBorder(int type)
{
    Q_UNUSED(type)
    return new ZMapBorderBase();
}

int ZMapBorderBase::getType() const
{
    return 0;
}

void ZMapBorderBase::draw(QPainter *painter, ZMapStage *stage, const QRectF &rect)
{
    Q_UNUSED(painter)
    Q_UNUSED(stage)
    Q_UNUSED(rect)
}
