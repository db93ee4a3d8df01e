#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// What the two brush kinds of the raster canvas's library, brush tips (ZBrushShapeItem) and
// saved brushes (ZBrushStyleItem), keep alike: a GUID whose change is announced and the brush
// image (source, a file in the category folder), which changes silently. Brushes have no name
// and are not marked visible.
class ZEKRACORE_EXPORT ZBrushSourceItem : public ZAbstractCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)

public:
    explicit ZBrushSourceItem(QObject *parent = nullptr) : ZAbstractCategorizeItem(parent) { }

    // Emits itemChanged.
    void setGuid(const QString &guid) { storeAndAnnounce(m_guid, guid); }
    QUrl source() const { return m_source; }
    // No signal.
    void setSource(const QUrl &source) { m_source = source; }

signals:
    // Never emitted by the brushes.
    void sourceChanged();

protected:
    QUrl m_source;
};
