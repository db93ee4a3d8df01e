#include "resource/Categorize/ZFavorite.h"

#include "resource/ZLibraryPaths.h"
#include "resource/Template/ZTemplateInfo.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

namespace {

// A file of the item's folder that is a real file there, not a link to a file elsewhere.
bool isOwnFile(const QDir &folder, const QString &name)
{
    const QString path = folder.absoluteFilePath(name);
    return QFileInfo(path).isFile() && zekraPathInsideFolder(path, folder.absolutePath());
}

} // namespace

ZFavorite::ZFavorite() = default;
ZFavorite::~ZFavorite() = default;

bool ZFavorite::load(const QDir &folder)
{
    const QString favority = QStringLiteral("favority.json");
    const QString info = QStringLiteral("info.ini");
    if (!folder.exists(favority) || !folder.exists(info))
        return false;
    if (!isOwnFile(folder, favority) || !isOwnFile(folder, info)) {
        qWarning() << "the library item" << folder.absolutePath()
                   << "has files that lie outside its folder";
        return false;
    }

    QSettings settings(folder.absoluteFilePath(info), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("INFO"));
    if (!settings.contains(QStringLiteral("type")) || !settings.contains(QStringLiteral("guid")) ||
        !settings.contains(QStringLiteral("name")))
        return false;
    const QString guid = settings.value(QStringLiteral("guid")).toString();
    if (!zekraIsPlainFolderName(guid)) {
        qWarning() << "the library item" << folder.absolutePath() << "has the unusable GUID"
                   << guid;
        return false;
    }

    const int type = settings.value(QStringLiteral("type")).toInt();
    setUrl(QUrl::fromLocalFile(folder.absoluteFilePath(favority)));
    setIcon(QUrl::fromLocalFile(folder.absoluteFilePath(QStringLiteral("icon.png"))));
    setGuid(guid);
    setName(settings.value(QStringLiteral("name")).toString());
    setHasEffect(settings.value(QStringLiteral("effect"), false).toBool());
    setHasFrame(settings.value(QStringLiteral("frame"), false).toBool());
    setHasShapeStyle(settings.value(QStringLiteral("shape"), false).toBool());
    m_type = ZFavoriteType(type);
    setItemType(settings.value(QStringLiteral("itemType"), QString()).toString());
    setVersion(settings.value(QStringLiteral("version"), QStringLiteral("ZEKRA 1.0")).toString());
    return true;
}

void ZFavorite::setHasEffect(bool hasEffect)
{
    if (hasEffect == m_hasEffect)
        return;
    m_hasEffect = hasEffect;
    emit hasEffectChanged();
}

void ZFavorite::setHasFrame(bool hasFrame)
{
    if (hasFrame == m_hasFrame)
        return;
    m_hasFrame = hasFrame;
    emit hasFrameChanged();
}

void ZFavorite::setHasShapeStyle(bool hasShapeStyle)
{
    if (hasShapeStyle == m_hasShapeStyle)
        return;
    m_hasShapeStyle = hasShapeStyle;
    emit hasShapeStyleChanged();
}

void ZFavorite::setItemType(const QString &itemType)
{
    if (itemType == m_itemType)
        return;
    m_itemType = itemType;
    emit itemTypeChanged();
}

void ZFavorite::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    emit versionChanged();
}
