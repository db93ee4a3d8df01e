/*
 * Keeps a brush tip image as an index entry of GUID and file name, and turns the name back into a
 * URL in the category folder on reading.
 */
#include "resource/Categorize/ZBrushShapeItem.h"

#include "resource/ZCategorizeIndex.h"

#include <QJsonObject>

ZBrushShapeItem::ZBrushShapeItem(QObject *parent) : ZBrushSourceItem(parent) { }

ZBrushShapeItem::~ZBrushShapeItem() = default;

bool ZBrushShapeItem::removeFiles()
{
    zekraRemoveItemFiles(this, { m_source });
    return true;
}

void ZBrushShapeItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_source, from, to);
}

bool ZBrushShapeItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    if (!read) {
        json.insert(QStringLiteral("guid"), m_guid);
        json.insert(QStringLiteral("source"), zekraEntryFileName(m_source));
        return true;
    }
    m_guid = json.value(QLatin1String("guid")).toString();
    m_source = zekraEntryFileUrl(dir, json.value(QLatin1String("source")).toString());
    // Both members were assigned directly, so this one signal announces them together once they
    // agree.
    emit itemChanged();
    return true;
}
