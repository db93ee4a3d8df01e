/*
 * Reads one template folder into a plain value object, from "info.json" with load() or from
 * "info.bl" with loadBlender(). Both parse the description before they assign a member, so a
 * failed call leaves the object unchanged. load() first fills in the default file names and then
 * lets the description replace the tool URLs through toolUrl(), which relies on
 * zekraPathInsideFolder() to compare resolved paths.
 */
#include "resource/Template/ZTemplateInfo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool readJsonObject(const QString &path, QJsonObject &object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

QUrl fileUrl(const QString &folder, const char *name)
{
    return QUrl::fromLocalFile(QDir(folder).filePath(QString::fromLatin1(name)));
}

// A tool file named in "info.json": a file of the folder (or reached from it with "..") when
// one exists there, else the text as a URL. Only files inside the library, the program's own
// resources ("qrc:") and plain tool names (a single name such as "ShapeEditor") are accepted;
// what else is named gives an empty URL.
QUrl toolUrl(const QString &folder, const QString &text, const QString &libraryRoot)
{
    const QString joined = QDir(folder).filePath(text);
    if (QFileInfo(joined).isFile()) {
        // The link-free form decides whether the file is accepted, but the URL keeps the joined
        // path as it was named.
        if (zekraPathInsideFolder(joined, libraryRoot))
            return QUrl::fromLocalFile(joined);
        qWarning() << "the template in" << folder << "names a file outside the library:" << text;
        return QUrl();
    }
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    // Either kind of slash marks a path, so "ShapeEditor" passes as a tool name while
    // "tools/a.qml" without such a file ends in the warning below.
    if (scheme.isEmpty() && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')))
        return url;
    if (scheme == QLatin1String("qrc"))
        return url;
    if (url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), libraryRoot))
        return url;
    qWarning() << "the template in" << folder << "names a tool outside the library:" << text;
    return QUrl();
}

} // namespace

bool zekraPathInsideFolder(const QString &path, const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. Without this test two missing
    // paths would compare as equal and count as inside.
    if (canonicalRoot.isEmpty() || canonical.isEmpty())
        return false;
    if (canonical == canonicalRoot)
        return true;
    // The closing slash keeps sibling folders apart: "/library/a" starts with "/lib" but not with
    // "/lib/". A file system root already ends in a slash and gets no second one.
    const QString prefix =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonical.startsWith(prefix);
}

ZTemplateInfo::ZTemplateType ZTemplateInfo::templateTypeFromString(const QString &text)
{
    if (text == QLatin1String("TT_VISUAL"))
        return TT_VISUAL;
    if (text == QLatin1String("TT_BACKGROUND"))
        return TT_BACKGROUND;
    if (text == QLatin1String("TT_FRAME"))
        return TT_FRAME;
    if (text == QLatin1String("TT_EFFECT"))
        return TT_EFFECT;
    if (text == QLatin1String("TT_ACTION"))
        return TT_ACTION;
    return TT_UNKNOWN;
}

bool ZTemplateInfo::load(const QString &folder, const QString &libraryRoot)
{
    QJsonObject info;
    if (!readJsonObject(QDir(folder).filePath(QStringLiteral("info.json")), info))
        return false;
    const auto text = [&info](const char *key) {
        return info.value(QLatin1String(key)).toString();
    };

    icon = fileUrl(folder, "icon.png");
    url = fileUrl(folder, "define.qml");
    editor = fileUrl(folder, "editor.qml");
    attributeEditor = fileUrl(folder, "attributeEditor.qml");
    creator = fileUrl(folder, "creator.qml");
    creatorOption = fileUrl(folder, "creatorOption.qml");
    // The member pointers let one loop treat the four tools alike. A key that is absent, empty or
    // not a text keeps the default set above; a named tool that toolUrl() refuses replaces the
    // default with an empty URL.
    const struct
    {
        const char *key;
        QUrl *target;
    } tools[] = { { "creator", &creator },
                  { "creatorOption", &creatorOption },
                  { "editor", &editor },
                  { "attributeEditor", &attributeEditor } };
    for (const auto &tool : tools) {
        const QString value = text(tool.key);
        if (!value.isEmpty())
            *tool.target = toolUrl(folder, value, libraryRoot);
    }
    const QJsonValue parameter = info.value(QLatin1String("creatorParameter"));
    // An absent or null parameter leaves the member as it was, which in a fresh object means
    // invalid.
    if (!parameter.isUndefined() && !parameter.isNull())
        creatorParameter = parameter.toVariant();

    type = templateTypeFromString(text("type"));
    guid = text("guid");
    name = text("name");
    return true;
}

// Leaves the type, the tool URLs and the creator parameter untouched, so in a fresh object the
// type stays TT_UNKNOWN. A missing "guid" or "name" reads as an empty text and does not fail the
// load.
bool ZTemplateInfo::loadBlender(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists(QStringLiteral("define.qml")))
        return false;
    QJsonObject info;
    if (!readJsonObject(dir.filePath(QStringLiteral("info.bl")), info))
        return false;
    guid = info.value(QLatin1String("guid")).toString();
    name = info.value(QLatin1String("name")).toString();
    icon = fileUrl(folder, "icon.png");
    url = fileUrl(folder, "define.qml");
    return true;
}
