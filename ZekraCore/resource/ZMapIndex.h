#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class ZLibraryContext;

// The map index of the resource library and the small read-only files beside it: the map
// shapes of "svgmap/system" (SVG "path" elements with a "title") and "svgmap/custom" (".zmap"
// files whose "paths" object is keyed by shape name) by name, the page-size presets of
// "documentSizeTemplate.json", and the reading of comma-separated tables for charts. The map
// files and the presets ship with the program and are read in place from the shipped
// resource root.
class ZEKRACORE_EXPORT ZMapIndex
{
public:
    // Reads the shipped resource root from context.
    explicit ZMapIndex(const ZLibraryContext &context);
    ZMapIndex(const ZMapIndex &) = delete;
    ZMapIndex &operator=(const ZMapIndex &) = delete;

    // Indexes the system and the custom map files of the shipped root, once: nothing when
    // the index holds a name already.
    void indexLibraryMaps();
    // Adds the shapes of one custom map file (a JSON object whose "paths" object is keyed by
    // shape name) to the index; a file that cannot be read adds no names.
    void indexMapFile(const QString &path);

    // Map shape name (as written in the file) to the absolute paths of the map files that
    // contain it; absolute map file path to its shape names, lower case, joined by ";".
    const QMap<QString, QSet<QString>> &mapNameIndex() const { return m_mapNameIndex; }
    const QMap<QString, QString> &mapFileNames() const { return m_mapFileNames; }

    // The map files holding shapes of all the names that str lists separated by ";" (blank
    // names ignored; found without regard to case, as parts of names): maps {"name": the
    // file's name without its last suffix, "url"}.
    QVariantList findMapResource(const QString &str) const;
    // The map files (local file URLs of existing files, in no order) holding shapes of every
    // key: with exact, keys are names as written in the files, and one unknown name gives
    // nothing; otherwise each key is looked for in lower case within the files' names. No
    // keys: every indexed file with a shape.
    QList<QUrl> findMapResource(const QList<QString> &keys, bool exact) const;

    // The page-size presets of "documentSizeTemplate.json" in the resource root: one map
    // {"name", "itemsName", "itemsParams"} per group, "itemsParams" keyed by preset title
    // with maps {"name", "width", "height", "measure" (unit code), "ppi"}. Groups and presets
    // without their keys are left out. Read once the file yields any.
    QVariantList documentSizeTemplate() const;

    // A comma-separated ".csv" file (any case; the locale's text codec; no quoting) as
    // {"rows", "cols", "data"}: the header row's cells after its first name the columns, the
    // first cell of every later row names the row and its other cells are numbers (0 where a
    // cell holds none). An empty map when the file is no readable local ".csv".
    static QVariantMap importTableFile(const QUrl &fileUrl);

private:
    void indexSystemMapFiles();
    void indexCustomMapFiles();

    const ZLibraryContext &m_context;
    QMap<QString, QSet<QString>> m_mapNameIndex;
    QMap<QString, QString> m_mapFileNames;
    mutable QVariantList m_documentSizeTemplates;
};
