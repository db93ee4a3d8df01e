/*
 * Finds map files by the shapes in them, and reads page-size presets and chart tables. Indexing
 * fills two maps side by side: shape name to file paths, with the case kept, and file path to one
 * lower-case text of its names. findMapResource() answers exact lookups from the first and loose
 * ones from the second, so both must be filled together. The presets are read on first demand and
 * kept in a mutable list, while importTableFile() is static and touches no index state.
 */
#include "resource/ZMapIndex.h"

#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryPaths.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

ZMapIndex::ZMapIndex(const ZLibraryContext &context) : m_context(context) { }

// --- Map index ---

namespace {

// The files of one map folder under the resource root, or none when the folder is missing.
QFileInfoList mapFiles(const QString &resourceRoot, const QLatin1String &folder,
                       const QString &pattern)
{
    const QDir dir(QDir(resourceRoot).absoluteFilePath(folder));
    if (!dir.exists())
        return {};
    // The order is left open, as the callers store what they read in maps and sets. Subfolders are
    // not searched.
    return dir.entryInfoList(QStringList(pattern), QDir::Files, QDir::Unsorted);
}

} // namespace

void ZMapIndex::indexLibraryMaps()
{
    // Shut-down leaves the index filled, so a restart does not scan again. The test looks at shape
    // names: while no name has been found, the next call scans the folders once more.
    if (!m_mapNameIndex.isEmpty())
        return;
    indexSystemMapFiles();
    indexCustomMapFiles();
}

// Every "path" element of a system map that has both an outline ("d") and a name ("title").
void ZMapIndex::indexSystemMapFiles()
{
    const QFileInfoList files = mapFiles(m_context.shippedResourcePath(),
                                         ZLibraryPaths::SvgMapSystem, QStringLiteral("*.svg"));
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        QStringList names;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            file.close();
            QDomDocument document;
            if (!document.setContent(content))
                qWarning() << "the map file" << path << "is not XML";
            const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
            for (int i = 0; i < paths.count(); ++i) {
                const QDomElement element = paths.at(i).toElement();
                if (!element.hasAttribute(QStringLiteral("d")) ||
                    !element.hasAttribute(QStringLiteral("title")))
                    continue;
                const QString title = element.attribute(QStringLiteral("title"));
                // A file fr.svg with the titles "France" and "Corsica" is filed under both names
                // here, and its text in m_mapFileNames becomes "france;corsica". Two paths with
                // one title add the file to the set once but the name to the text twice.
                m_mapNameIndex[title].insert(path);
                names << title.toLower();
            }
        }
        // Reached for a file that would not open as well: it gets an empty text, which no
        // non-empty key can match.
        m_mapFileNames.insert(path, names.join(QLatin1Char(';')));
    }
}

void ZMapIndex::indexCustomMapFiles()
{
    const QFileInfoList files = mapFiles(m_context.shippedResourcePath(),
                                         ZLibraryPaths::SvgMapCustom, QStringLiteral("*.zmap"));
    for (const QFileInfo &info : files)
        indexMapFile(info.absoluteFilePath());
}

void ZMapIndex::indexMapFile(const QString &path)
{
    QStringList names;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Broken JSON gives a null document, whose object is empty, so "paths" is undefined and
        // the names stay empty without a separate check.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QJsonValue paths = document.object().value(QLatin1String("paths"));
        if (paths.isObject()) {
            const QJsonObject shapes = paths.toObject();
            for (auto it = shapes.constBegin(); it != shapes.constEnd(); ++it) {
                m_mapNameIndex[it.key()].insert(path);
                names << it.key().toLower();
            }
        }
    }
    m_mapFileNames.insert(path, names.join(QLatin1Char(';')));
}
// --- end of map index ---

// --- Page-size presets ---

namespace {

// A preset needs its five keys with the right JSON types; "measure" is a unit code, and a
// number that is not whole reads as 0 (pixels).
bool readPreset(const QJsonValue &value, QVariantMap &preset)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue width = object.value(QLatin1String("width"));
    const QJsonValue height = object.value(QLatin1String("height"));
    const QJsonValue measure = object.value(QLatin1String("measure"));
    const QJsonValue ppi = object.value(QLatin1String("ppi"));
    if (!name.isString() || !width.isDouble() || !height.isDouble() || !measure.isDouble() ||
        !ppi.isDouble())
        return false;
    // Filled only after every check has passed, so a rejected preset leaves the map as it was.
    preset.insert(QStringLiteral("name"), name.toString());
    preset.insert(QStringLiteral("width"), width.toDouble());
    preset.insert(QStringLiteral("height"), height.toDouble());
    preset.insert(QStringLiteral("measure"), measure.toInt(0));
    preset.insert(QStringLiteral("ppi"), ppi.toDouble());
    return true;
}

} // namespace

QVariantList ZMapIndex::documentSizeTemplate() const
{
    // An empty list counts as not read yet, so a missing or malformed file is tried again on the
    // next call.
    if (!m_documentSizeTemplates.isEmpty())
        return m_documentSizeTemplates;
    const QString root = m_context.shippedResourcePath();
    QFile file(QDir(root).absoluteFilePath(ZLibraryPaths::DocumentSizeTemplate));
    // QDir takes an empty root as the current directory; testing root before open() keeps a file
    // lying there from being read.
    if (root.isEmpty() || !file.open(QIODevice::ReadOnly))
        return m_documentSizeTemplates;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return m_documentSizeTemplates;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject group = value.toObject();
        const QJsonValue name = group.value(QLatin1String("name"));
        const QJsonValue presets = group.value(QLatin1String("template"));
        if (!value.isObject() || !name.isString() || !presets.isArray())
            continue;
        QStringList itemsName;
        QVariantMap itemsParams;
        for (const QJsonValue &entry : presets.toArray()) {
            QVariantMap preset;
            if (!readPreset(entry, preset))
                continue;
            const QString title = preset.value(QStringLiteral("name")).toString();
            // itemsName keeps the order of the file, which the map, sorted by key, would lose.
            // When two presets of a group share a title, both stand in itemsName but itemsParams
            // holds the later one.
            itemsName << title;
            itemsParams.insert(title, preset);
        }
        QVariantMap result;
        result.insert(QStringLiteral("name"), name.toString());
        result.insert(QStringLiteral("itemsName"), itemsName);
        result.insert(QStringLiteral("itemsParams"), itemsParams);
        m_documentSizeTemplates << result;
    }
    return m_documentSizeTemplates;
}
// --- end of page-size presets ---

// --- Map outlines by name ---

QVariantList ZMapIndex::findMapResource(const QString &str) const
{
    QList<QString> keys;
    // "France; ;Corsica" gives the two keys France and Corsica. A text of blanks and semicolons
    // gives none, and the call below then returns every indexed file that has a shape and still
    // exists.
    for (const QString &part : str.split(QLatin1Char(';'))) {
        const QString key = part.trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    QVariantList result;
    for (const QUrl &url : findMapResource(keys, false)) {
        if (!url.isLocalFile())
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), QFileInfo(url.toLocalFile()).completeBaseName());
        entry.insert(QStringLiteral("url"), url);
        result << entry;
    }
    return result;
}

QList<QUrl> ZMapIndex::findMapResource(const QList<QString> &keys, bool exact) const
{
    QSet<QString> candidates;
    if (keys.isEmpty()) {
        for (const QSet<QString> &files : m_mapNameIndex)
            candidates.unite(files);
    } else if (!exact) {
        QStringList lowered;
        for (const QString &key : keys)
            lowered << key.toLower();
        for (auto it = m_mapFileNames.constBegin(); it != m_mapFileNames.constEnd(); ++it) {
            // All keys must occur in the same file's text, each as any part of it: "fr" and "cor"
            // find "france;corsica", and "fr" alone finds "africa" too.
            const bool all =
                std::all_of(lowered.cbegin(), lowered.cend(),
                            [&it](const QString &key) { return it.value().contains(key); });
            if (all)
                candidates.insert(it.key());
        }
    } else {
        for (const QString &key : keys) {
            const auto files = m_mapNameIndex.constFind(key);
            if (files == m_mapNameIndex.constEnd())
                return {};
            candidates.unite(*files);
        }
    }
    QList<QUrl> urls;
    for (const QString &path : qAsConst(candidates)) {
        // The index is not refreshed when files go, so a path is checked again before it is handed
        // out.
        if (QFileInfo::exists(path))
            urls << QUrl::fromLocalFile(path);
    }
    return urls;
}
// --- end of map outlines by name ---

// --- Tables ---

// The header row names the columns after its first cell; every later row names itself in its
// first cell and holds numbers in the others. Cells are neither quoted nor escaped.
QVariantMap ZMapIndex::importTableFile(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return {};
    const QString path = fileUrl.toLocalFile();
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextCodec *codec = QTextCodec::codecForLocale();
    QStringList rows;
    QStringList cols;
    QVariantList data;
    bool header = true;
    // readLine() returns an empty array only at the end or on an error; a blank line still holds
    // its line break.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QStringList cells = codec->toUnicode(line).split(QLatin1Char(','));
        if (header) {
            for (int i = 1; i < cells.size(); ++i)
                cols << cells.at(i).trimmed();
            header = false;
            continue;
        }
        rows << cells.first().trimmed();
        // data is one flat list, row after row. With the header ",Q1,Q2" the line "North,3,x" adds
        // North to rows and 3 and 0 to data. When all lines have the header's width, the cell of
        // row r and column c is at r * cols.size() + c.
        for (int i = 1; i < cells.size(); ++i) {
            bool ok = false;
            const double value = cells.at(i).trimmed().toDouble(&ok);
            // "nan" and "inf" read as numbers, but a table holds finite values only.
            data << (ok && std::isfinite(value) ? value : 0.0);
        }
    }
    QVariantMap table;
    table.insert(QStringLiteral("rows"), rows);
    table.insert(QStringLiteral("cols"), cols);
    table.insert(QStringLiteral("data"), data);
    return table;
}
// --- end of tables ---
