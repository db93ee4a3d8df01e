#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A brush tip image of the raster canvas, an entry of a "BrushShapeItem" category index
// ("guid", "source") with its image in the category folder; the image is also its icon.
// Brush tips have no name and are not marked visible.
class ZEKRACORE_EXPORT ZBrushShapeItem : public ZAbstractCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)

public:
    explicit ZBrushShapeItem(QObject *parent = nullptr);
    ~ZBrushShapeItem() override;

    // Emits itemChanged.
    void setGuid(const QString &guid);
    QUrl source() const { return m_source; }
    // No signal.
    void setSource(const QUrl &source) { m_source = source; }
    QUrl icon() const override { return m_source; }

    // Deletes the source when it is a local file lying inside the folder of the item's
    // category. True.
    bool removeFiles() override;
    // Re-roots the source.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; the file name is relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

signals:
    // Never emitted by the class.
    void sourceChanged();

private:
    QUrl m_source;
};
