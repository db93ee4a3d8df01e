/*
 * Builds favourites and map-chart entries on disk. Both methods write an item's files first and
 * its index entry last, so an item is listed only once its files were written. A failed step
 * returns false and leaves the earlier files in place. addFavorite leaves the index to
 * ZTestTemplateLibrary, while addMapChart reads, extends and rewrites it itself.
 */
#include "ZTestPackageBuilder.h"

#include "ZTestFiles.h"
#include "ZTestTemplateLibrary.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

using ZTestFiles::writeBytes;

bool ZTestPackageBuilder::addFavorite(const QString &categoryFolder, const QString &kindWord,
                                      const QString &subName, const QString &guid, int favoriteType,
                                      const QString &itemType, const QString &name)
{
    const QString folder = categoryFolder + QLatin1Char('/') + guid;
    // mkpath also succeeds for an existing folder, so a repeated guid writes over the files of the
    // first call.
    if (!QDir().mkpath(folder) || !writeBytes(folder + QStringLiteral("/favority.json"), "{}"))
        return false;
    // A new QImage has undefined pixels, hence the fill before saving.
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    if (!icon.save(folder + QStringLiteral("/icon.png")))
        return false;
    {
        QSettings info(folder + QStringLiteral("/info.ini"), QSettings::IniFormat);
        info.beginGroup(QStringLiteral("INFO"));
        info.setValue(QStringLiteral("type"), favoriteType);
        info.setValue(QStringLiteral("categorize"), subName);
        info.setValue(QStringLiteral("guid"), guid);
        info.setValue(QStringLiteral("name"), name);
        info.setValue(QStringLiteral("effect"), false);
        info.setValue(QStringLiteral("frame"), false);
        info.setValue(QStringLiteral("shape"), false);
        info.setValue(QStringLiteral("itemType"), itemType);
        info.setValue(QStringLiteral("version"), QStringLiteral("ZEKRA 1.0"));
        info.endGroup();
        // QSettings delays its writes; without sync() the status below would not yet show a failed
        // one.
        info.sync();
        if (info.status() != QSettings::NoError)
            return false;
    }
    return ZTestTemplateLibrary::listInCategory(categoryFolder, kindWord, subName, guid);
}

bool ZTestPackageBuilder::addMapChart(const QString &categoryFolder, const QString &subName,
                                      const QString &guid, const QString &fileName,
                                      const QByteArray &content)
{
    if (!QDir().mkpath(categoryFolder))
        return false;
    // The test is for null, not for empty: a default QByteArray() writes no file, but an empty
    // literal "" writes an empty one.
    if (!content.isNull() && !writeBytes(categoryFolder + QLatin1Char('/') + fileName, content))
        return false;
    const QString path = categoryFolder + QStringLiteral("/index.json");
    // A missing index reads as an empty object, so the first call creates it and later calls add
    // to what is there.
    QJsonObject index = ZTestFiles::readObject(path);
    index.insert(QStringLiteral("type"), QStringLiteral("MapChartItem"));
    // The guid doubles as the entry's name, and the icon stays empty.
    index = ZTestTemplateLibrary::withSubItem(index, subName,
                                              QJsonObject { { QStringLiteral("name"), guid },
                                                            { QStringLiteral("guid"), guid },
                                                            { QStringLiteral("icon"), QString() },
                                                            { QStringLiteral("file"), fileName } });
    return writeBytes(path, QJsonDocument(index).toJson());
}
