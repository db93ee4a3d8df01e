/*
 * Loads a favourite from its folder and keeps its "info.ini" up to date. Both load entry points
 * build a containment for the folder and meet in loadFrom, which finishes its checks before it
 * changes the item. For a symbol whose description is incomplete, refreshSymbolInfo then loads the
 * symbol itself, updates the item and writes the result through the settings object that loadFrom
 * still holds open. The item-type word made by itemTypeOf is what isCanvas, isImage, isShape and
 * isText later search.
 */
#include "resource/Categorize/ZFavorite.h"

#include "document/ZSymbol.h"
#include "resource/ZLibraryPaths.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

// A file of the item's folder that is a real file there, not a link to a file elsewhere; own
// is the containment of that folder, made once for all the files checked.
bool isOwnFile(const QDir &folder, const ZFolderContainment &own, const QString &name)
{
    // isFile() follows links, so a link to a file elsewhere passes it; the containment check is
    // what turns such a link down.
    return QFileInfo(folder.absoluteFilePath(name)).isFile() &&
        own.containsEntry(own.canonicalRoot(), name);
}

} // namespace

ZFavorite::ZFavorite() = default;
ZFavorite::~ZFavorite() = default;

bool ZFavorite::load(const QDir &folder)
{
    return loadFrom(folder, ZFolderContainment(folder.absolutePath()));
}

bool ZFavorite::loadListed(const QDir &folder, const ZFolderContainment &,
                           const QString &canonicalFolder)
{
    // The caller has already resolved the folder, so its canonical path is used directly; the
    // library's containment is not needed here.
    return loadFrom(folder, ZFolderContainment::ofResolved(canonicalFolder));
}

bool ZFavorite::loadFrom(const QDir &folder, const ZFolderContainment &own)
{
    const QString favority = ZLibraryPaths::FavoriteFile;
    const QString info = ZLibraryPaths::FavoriteInfo;
    if (!folder.exists(favority) || !folder.exists(info))
        return false;
    if (!isOwnFile(folder, own, favority) || !isOwnFile(folder, own, info)) {
        qWarning() << "the library item" << folder.absolutePath()
                   << "has files that lie outside its folder";
        return false;
    }

    QSettings settings(folder.absoluteFilePath(info), QSettings::IniFormat);
    // Left open until the function returns, because refreshSymbolInfo writes its keys into the
    // current group.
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
    // Has to be set before the refresh, which reads the symbol from url().
    setUrl(QUrl::fromLocalFile(folder.absoluteFilePath(favority)));
    setIcon(QUrl::fromLocalFile(folder.absoluteFilePath(ZLibraryPaths::Icon)));
    setGuid(guid);
    setName(settings.value(QStringLiteral("name")).toString());
    setHasEffect(settings.value(QStringLiteral("effect"), false).toBool());
    setHasFrame(settings.value(QStringLiteral("frame"), false).toBool());
    setHasShapeStyle(settings.value(QStringLiteral("shape"), false).toBool());
    m_type = ZFavoriteType(type);
    setItemType(settings.value(QStringLiteral("itemType"), QString()).toString());
    setVersion(settings.value(QStringLiteral("version"), QStringLiteral("ZEKRA 1.0")).toString());

    if (m_type == FT_SYMBOL) {
        const bool noFlags = !settings.contains(QStringLiteral("effect")) &&
            !settings.contains(QStringLiteral("frame")) &&
            !settings.contains(QStringLiteral("shape"));
        // One flag present is enough to skip the first condition: with "effect" stored and
        // "itemType" absent, the empty type alone causes the refresh. With "effect" and a
        // non-empty "itemType" stored, nothing is refreshed and the absent flags stay false.
        if (noFlags || m_itemType.isEmpty())
            refreshSymbolInfo(settings);
    }
    // What the refresh wrote reaches the file when settings closes.
    return true;
}

bool ZFavorite::storeName() const
{
    if (!url().isLocalFile())
        return false;
    const QDir folder = QFileInfo(url().toLocalFile()).absoluteDir();
    if (!isOwnFile(folder, ZFolderContainment(folder.absolutePath()), ZLibraryPaths::FavoriteInfo))
        return false;
    // The qualified call is essential: name() of this class answers an empty text, which would
    // overwrite the stored name.
    const QString name = ZCategorizeItem::name();
    return ZSafeWrite::writeSettings(folder.absoluteFilePath(ZLibraryPaths::FavoriteInfo),
                                     [&name](QSettings &settings) {
                                         settings.beginGroup(QStringLiteral("INFO"));
                                         settings.setValue(QStringLiteral("name"), name);
                                         settings.endGroup();
                                     });
}

void ZFavorite::refreshSymbolInfo(QSettings &settings)
{
    // Symbols are made from the library's templates, which need the running core.
    if (!zekraValid())
        return;
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    symbol->blockSignals(true);
    // The symbol file is outside input: loading it drops every file reference that leaves
    // the favourite's folder and the library.
    if (!symbol->loadFromUrl(url(), false)) {
        qWarning() << "the collected symbol" << guid() << "could not be read to describe it";
        return;
    }
    // The setters run first because the values written below are taken from the members.
    setItemType(itemTypeOf(symbol.get()));
    setHasEffect(symbol->effect() != nullptr);
    setHasFrame(symbol->frame() != nullptr);
    setHasShapeStyle(symbol->isShapeVisual());
    settings.setValue(QStringLiteral("itemType"), m_itemType);
    settings.setValue(QStringLiteral("effect"), m_hasEffect);
    settings.setValue(QStringLiteral("frame"), m_hasFrame);
    settings.setValue(QStringLiteral("shape"), m_hasShapeStyle);
}

// The order of the tests decides: a canvas that is also a shape gives "CANVAS", while its shape
// flag can still be true. The result is not empty even when nothing matches, so once "OTHER" has
// been stored, later loads do not refresh the symbol again.
QString ZFavorite::itemTypeOf(const ZSymbol *symbol)
{
    if (!symbol)
        return QStringLiteral("OTHER");
    if (symbol->isCanvas())
        return QStringLiteral("CANVAS");
    if (symbol->isImageVisual())
        return QStringLiteral("IMAGE");
    const bool shape = symbol->isShapeVisual();
    const bool text = symbol->isTextVisual();
    if (shape && text)
        return QStringLiteral("SHAPE|TEXT");
    if (shape)
        return QStringLiteral("SHAPE");
    if (text)
        return QStringLiteral("TEXT");
    return QStringLiteral("OTHER");
}

bool ZFavorite::isCanvas() const
{
    return m_itemType.contains(QLatin1String("CANVAS"));
}

bool ZFavorite::isImage() const
{
    return m_itemType.contains(QLatin1String("IMAGE"));
}

bool ZFavorite::isShape() const
{
    // A substring search, so "SHAPE|TEXT" makes both isShape() and isText() true.
    return m_itemType.contains(QLatin1String("SHAPE"));
}

bool ZFavorite::isText() const
{
    return m_itemType.contains(QLatin1String("TEXT"));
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
    // Also the notification for isCanvas, isImage, isShape and isText, which are derived from this
    // text and have no signal of their own.
    emit itemTypeChanged();
}

void ZFavorite::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    emit versionChanged();
}
