#pragma once

#include <QByteArray>
#include <QString>

// Writes the content of user packages for tests, in the layout the resource library reads
// (see ZTestTemplateLibrary for package folders and category indexes): collected favourites
// with complete "info.ini" files (so loading them writes nothing back) and map-chart entries.
class ZTestPackageBuilder
{
public:
    // A favourite folder <categoryFolder>/<guid>/ with "favority.json" ("{}"), a small
    // "icon.png" and an "info.ini" (group "INFO": "type" favoriteType, "categorize" subName,
    // "guid", "name", "effect", "frame", "shape" false, "itemType", "version"), listed under
    // subName in the category index (created with "type": kindWord).
    static bool addFavorite(const QString &categoryFolder, const QString &kindWord,
                            const QString &subName, const QString &guid, int favoriteType,
                            const QString &itemType = QStringLiteral("OTHER"),
                            const QString &name = QStringLiteral("item"));
    // A map-chart entry {"name", "guid", "icon": "", "file": fileName} appended to the
    // sub-category subName of the map-chart category index in categoryFolder; with content,
    // the file fileName is written into the folder too.
    static bool addMapChart(const QString &categoryFolder, const QString &subName,
                            const QString &guid, const QString &fileName,
                            const QByteArray &content = QByteArray());
};
