/*
 * Converts a map outline between its index entry and an item holding its picture and map file as
 * URLs. The setters go through storeAndAnnounce, so each change is announced by itself, while a
 * read fills the fields directly. An entry holds bare file names that get their folder from the
 * dir passed in, so a moved category needs moveUrls to keep the URLs valid.
 */
#include "resource/Categorize/ZMapChartItem.h"

#include "resource/ZCategorizeIndex.h"

#include <QJsonObject>

ZMapChartItem::ZMapChartItem(QObject *parent) : ZAbstractCategorizeItem(parent) { }

ZMapChartItem::~ZMapChartItem() = default;

void ZMapChartItem::setName(const QString &name)
{
    storeAndAnnounce(m_name, name);
}

void ZMapChartItem::setGuid(const QString &guid)
{
    storeAndAnnounce(m_guid, guid);
}

void ZMapChartItem::setIcon(const QUrl &icon)
{
    storeAndAnnounce(m_icon, icon);
}

void ZMapChartItem::setFile(const QUrl &file)
{
    storeAndAnnounce(m_file, file);
}

bool ZMapChartItem::removeFiles()
{
    zekraRemoveItemFiles(this, { m_icon, m_file });
    return true;
}

void ZMapChartItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    moveUrl(m_file, from, to);
}

bool ZMapChartItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    if (!read) {
        json.insert(QStringLiteral("name"), m_name);
        json.insert(QStringLiteral("guid"), m_guid);
        json.insert(QStringLiteral("icon"), zekraEntryFileName(m_icon));
        json.insert(QStringLiteral("file"), zekraEntryFileName(m_file));
        return true;
    }
    // Assigned without the setters, so a listener gets a single itemChanged once all four fields
    // belong to the same entry.
    m_name = json.value(QLatin1String("name")).toString();
    m_guid = json.value(QLatin1String("guid")).toString();
    m_icon = zekraEntryFileUrl(dir, json.value(QLatin1String("icon")).toString());
    m_file = zekraEntryFileUrl(dir, json.value(QLatin1String("file")).toString());
    emit itemChanged();
    return true;
}
