#include "geo/MapStage/ZMapStage.h"

#include "geo/MapStage/ZMapDecoration.h"

ZMapStage::ZMapStage() : ZStage(), m_mapDecoration(new ZMapDecoration(this)) { }

ZMapStage::~ZMapStage()
{
    delete m_mapDecoration;
    m_mapDecoration = nullptr;
}

bool ZMapStage::onSerialize(QJsonObject &json, bool load)
{
    if (!ZStage::onSerialize(json, load))
        return false;
    return m_mapDecoration->onSerialize(json, load);
}
