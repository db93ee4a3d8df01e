#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A user map outline for map charts, an entry of a "MapChartItem" category index ("name",
// "guid", "icon", "file") with its picture and its map file in the category folder. It offers
// views only the interface of ZAbstractCategorizeItem (it has no meta-object of its own).
class ZEKRACORE_EXPORT ZMapChartItem : public ZAbstractCategorizeItem
{
public:
    explicit ZMapChartItem(QObject *parent = nullptr);
    ~ZMapChartItem() override;

    QString name() const override { return m_name; }
    QUrl icon() const override { return m_icon; }
    QUrl file() const { return m_file; }
    // Each emits itemChanged.
    void setName(const QString &name) override;
    void setGuid(const QString &guid);
    void setIcon(const QUrl &icon);
    void setFile(const QUrl &file);

    // Deletes the icon and the map file, each when it is a local file lying inside the folder
    // of the item's category. True.
    bool removeFiles() override;
    // Re-roots icon and file.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; file names are relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

private:
    QString m_name;
    QUrl m_icon;
    QUrl m_file;
};
