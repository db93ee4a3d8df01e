// Small read-only services of the library for the dialogs and template QML: the page-size
// presets, the look-up of map outlines by name and the reading of comma-separated tables.
#include "resource/ZResource.h"

#include "resource/ZLibraryPaths.h"

#include <QDir>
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
    preset.insert(QStringLiteral("name"), name.toString());
    preset.insert(QStringLiteral("width"), width.toDouble());
    preset.insert(QStringLiteral("height"), height.toDouble());
    preset.insert(QStringLiteral("measure"), measure.toInt(0));
    preset.insert(QStringLiteral("ppi"), ppi.toDouble());
    return true;
}

} // namespace

QVariantList ZResource::documentSizeTemplate() const
{
    if (!m_documentSizeTemplates.isEmpty())
        return m_documentSizeTemplates;
    QFile file(QDir(m_resourcePath).absoluteFilePath(ZLibraryPaths::DocumentSizeTemplate));
    if (m_resourcePath.isEmpty() || !file.open(QIODevice::ReadOnly))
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

QVariantList ZResource::findMapResource(const QString &str) const
{
    QList<QString> keys;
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

QList<QUrl> ZResource::findMapResource(const QList<QString> &keys, bool exact) const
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
        if (QFileInfo::exists(path))
            urls << QUrl::fromLocalFile(path);
    }
    return urls;
}
// --- end of map outlines by name ---

// --- Tables ---

// The header row names the columns after its first cell; every later row names itself in its
// first cell and holds numbers in the others. Cells are neither quoted nor escaped.
QVariantMap ZResource::importTableFile(const QUrl &fileUrl)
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
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QStringList cells = codec->toUnicode(line).split(QLatin1Char(','));
        if (header) {
            for (int i = 1; i < cells.size(); ++i)
                cols << cells.at(i).trimmed();
            header = false;
            continue;
        }
        rows << cells.first().trimmed();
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
