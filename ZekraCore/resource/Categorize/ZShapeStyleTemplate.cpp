#include "resource/Categorize/ZShapeStyleTemplate.h"

#include "document/storage/ZValueString.h"
#include "resource/ZLibraryPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

namespace {

// The empty folder (a QDir of an empty path) marks the clipboard form of an entry. Category
// folders are always absolute paths.
bool isClipboardFolder(const QDir &dir)
{
    return dir.path() == QDir().path();
}

// The absolute path of the file called name in folder, when name is a bare file name and the
// file, links resolved, lies in folder; otherwise empty.
QString confinedFile(const QString &folder, const QString &name)
{
    const QString path = zekraJoinChild(folder, name);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !zekraPathStrictlyInsideFolder(path, folder))
        return QString();
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ZShapeStyleTemplate::ZShapeStyleTemplate(QObject *parent)
    : ZAbstractCategorizeItem(parent), ZShapeStyleData(this)
{ }

ZShapeStyleTemplate::ZShapeStyleTemplate(const QJsonObject &json, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    QJsonObject entry = json;
    serialize(entry, true, QDir());
}

ZShapeStyleTemplate::ZShapeStyleTemplate(const QString &guid, const QString &name,
                                         ZStyleShape *shape, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    m_guid = guid;
    m_name = name;
    m_system = false;
    collectFromShape(shape);
}

ZShapeStyleTemplate::~ZShapeStyleTemplate() = default;

QString ZShapeStyleTemplate::penStr() const
{
    return zss::penToBase64(pen());
}

QString ZShapeStyleTemplate::penBackStr() const
{
    return zss::brushToBase64(penBackground());
}

QString ZShapeStyleTemplate::brushStr() const
{
    return zss::brushToBase64(brush());
}

QString ZShapeStyleTemplate::backgroundStr() const
{
    return zss::brushToBase64(background());
}

bool ZShapeStyleTemplate::removeFiles()
{
    // Only files of the category folder: the stamp image of a style taken from a shape is
    // the document's own file until the entry is written, and the entry itself is outside
    // input that may name any path.
    const auto removeOwn = [this](const QUrl &url, bool *removed) {
        if (m_folder.isEmpty() || !url.isLocalFile())
            return false;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile() || !zekraPathStrictlyInsideFolder(path, m_folder))
            return false;
        *removed = QFile::remove(path);
        return true;
    };
    bool removed = false;
    if (removeOwn(m_icon, &removed) || removeOwn(source(), &removed))
        return removed;
    return false;
}

void ZShapeStyleTemplate::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    QUrl stamp = source();
    moveUrl(stamp, from, to);
    setSource(stamp);
    if (!m_folder.isEmpty()) {
        QUrl folder = QUrl::fromLocalFile(m_folder);
        if (moveUrl(folder, from, to))
            m_folder = folder.toLocalFile();
    }
}

bool ZShapeStyleTemplate::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    const bool clipboard = isClipboardFolder(dir);
    const QString folder = clipboard ? QString() : QDir::cleanPath(dir.absolutePath());
    if (!clipboard)
        m_folder = folder;

    if (read) {
        m_name = json.value(QLatin1String("name")).toString();
        m_guid = json.value(QLatin1String("guid")).toString();
        if (!clipboard) {
            const QString icon = confinedFile(folder, json.value(QLatin1String("icon")).toString());
            m_icon = icon.isEmpty() ? QUrl() : QUrl::fromLocalFile(icon);
        }
        m_system = json.value(QLatin1String("system")).toBool(false);
        readStyle(json);
        const QString source = json.value(QLatin1String("source")).toString();
        if (clipboard) {
            setSource(QUrl::fromLocalFile(source));
        } else {
            const QString path = confinedFile(folder, source);
            if (!path.isEmpty())
                setSource(QUrl::fromLocalFile(path));
        }
        return true;
    }

    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("guid"), m_guid);
    json.insert(QStringLiteral("icon"),
                m_icon.isLocalFile() ? QFileInfo(m_icon.toLocalFile()).fileName() : QString());
    json.insert(QStringLiteral("system"), m_system);
    writeStyle(json);
    json.insert(QStringLiteral("source"), clipboard ? source().toLocalFile() : writeSource(folder));
    return true;
}

QString ZShapeStyleTemplate::writeSource(const QString &folder) const
{
    const QString sourcePath = source().toLocalFile();
    const QString name = m_guid + QStringLiteral("_source.") + QFileInfo(sourcePath).suffix();
    // A GUID that could not name a file of the folder gives no name: the reader would refuse
    // it, and the copy would land elsewhere.
    const QString target = zekraJoinChild(folder, name);
    if (target.isEmpty())
        return QString();
    // Never replaced, also not through a link left where the copy would go.
    const QFileInfo targetInfo(target);
    if (!sourcePath.isEmpty() && QFileInfo(sourcePath).isFile() && !targetInfo.exists() &&
        !targetInfo.isSymLink())
        QFile::copy(sourcePath, target);
    return name;
}

// ---- the whole style of a shape -------------------------------------------------------------

ZShapeStyleTemplate::ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    if (!shape)
        qFatal("ZShapeStyleTemplate: ss != NULL");
    m_guid = QStringLiteral("tempGuid");
    m_name = QStringLiteral("tempShapeStyle");
    m_system = false;
    collectFromShape(shape);
}

QMetaObject::Connection ZShapeStyleTemplate::connectChanged(QObject *receiver,
                                                            const std::function<void()> &slot)
{
    return connect(this, &ZShapeStyleTemplate::dataChanged, receiver, slot);
}
