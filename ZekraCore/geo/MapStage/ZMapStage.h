#pragma once

#include "document/ZStage.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QString>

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

    // Renders the map stage and writes it as a 4-band (red, green, blue, alpha) TIFF to file,
    // showing the wait overlay until the file is written. The map stage carries no spatial
    // reference, so the TIFF has none. The write happens after this returns; an existing
    // file is replaced only by a complete one. False, with nothing started, for an empty path
    // or a stage that no shown window can render.
    bool exportToGeoImage(const QString &file);

    // The stage's keys, then the decoration's "grids". False, with no key of its own touched,
    // when the stage's part fails.
    bool onSerialize(QJsonObject &json, bool load) override;

private:
    ZMapDecoration *m_mapDecoration = nullptr;
};
