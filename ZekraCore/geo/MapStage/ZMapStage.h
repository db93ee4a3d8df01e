#pragma once

#include "document/ZStage.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>

// A stage whose content is a map; it serves as the page visual of a map symbol. It owns a map
// decoration, the overlay with the map grids, made with the stage and never replaced.
class ZEKRACORE_EXPORT ZMapStage : public ZStage
{
    Q_OBJECT
    Q_PROPERTY(ZMapDecoration *mapDecoration READ mapDecoration CONSTANT)

public:
    Q_INVOKABLE ZMapStage();
    // Deletes the decoration with its grids before the stage itself goes.
    ~ZMapStage() override;

    // Never null.
    ZMapDecoration *mapDecoration() const { return m_mapDecoration; }

    // The stage's keys, then the decoration's "grids". False, with no key of its own touched,
    // when the stage's part fails.
    bool onSerialize(QJsonObject &json, bool load) override;

private:
    ZMapDecoration *m_mapDecoration = nullptr;
};
