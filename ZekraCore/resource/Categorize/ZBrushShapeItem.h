#pragma once

#include "resource/Categorize/ZBrushSourceItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A brush tip image of the raster canvas, an entry of a "BrushShapeItem" category index
// ("guid", "source") with its image in the category folder; the image is also its icon.
class ZEKRACORE_EXPORT ZBrushShapeItem : public ZBrushSourceItem
{
    Q_OBJECT

public:
    explicit ZBrushShapeItem(QObject *parent = nullptr);
    ~ZBrushShapeItem() override;

    QUrl icon() const override { return m_source; }

    // Deletes the source when it is a local file lying inside the folder of the item's
    // category. True.
    bool removeFiles() override;
    // Re-roots the source.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; the file name is relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;
};
