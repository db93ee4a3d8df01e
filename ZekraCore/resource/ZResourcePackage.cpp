/*
 * Keeps one resource package in step with its folder: the index.json there gives name, GUID,
 * author, icon and a type mask, and the mask decides which category slots are filled. The kSlots
 * table ties a slot to its sub-folder, flag and category kind, and loading, on-demand creation,
 * merging and splitting read it. The folder URL has to be set before the icon, preview or index
 * code can work, because those derive their paths from it. A new package is made by writing the
 * index first and then loading it back through initialize. Changed categories are only marked in
 * the library's set here, while the package index is written at once by updateIndexFile.
 */
#include "resource/ZResourcePackage.h"

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

namespace {

// One row of the slot table, telling where a slot's files live, which type bit switches it on and
// what kind its category has.
struct SlotInfo
{
    // Appended straight to the package folder's path with no separator added, so the text has to
    // bring its own leading slash.
    QLatin1String folder;
    // The bit tested against m_type; two slots may share one.
    int flag;
    // Handed to initCategorizeByDir on loading and to setType when a merge makes the category.
    ZCategorize::CategorizeType kind;
};

// Indexed by the slot's value, so the rows must stand in the order of CategorySlot; a new slot
// needs its row at the matching place. Document templates and stages share PT_DocumentTemplate, so
// that one bit fills two slots.
const SlotInfo kSlots[ZResourcePackage::SlotCount] = {
    { ZLibraryPaths::PackageDocumentTemplates, ZResource::PT_DocumentTemplate,
      ZCategorize::CT_Document },
    { ZLibraryPaths::PackageStages, ZResource::PT_DocumentTemplate, ZCategorize::CT_Stage },
    { ZLibraryPaths::PackageBackgrounds, ZResource::PT_Background, ZCategorize::CT_Background },
    { ZLibraryPaths::PackageShapes, ZResource::PT_ShapeFrame, ZCategorize::CT_ShapeFrame },
    { ZLibraryPaths::PackageShapeStyles, ZResource::PT_ShapeStyle, ZCategorize::CT_ShapeStyle },
    { ZLibraryPaths::PackageSymbols, ZResource::PT_Symbol, ZCategorize::CT_Symbol },
    { ZLibraryPaths::PackageEffectGroups, ZResource::PT_Effect, ZCategorize::CT_Effect },
    { ZLibraryPaths::PackageMaskFrames, ZResource::PT_MaskFrame, ZCategorize::CT_MaskFrame },
    { ZLibraryPaths::PackagePhotoFrames, ZResource::PT_PhotoFrame, ZCategorize::CT_PhotoFrame },
    { ZLibraryPaths::PackageBrushStyles, ZResource::PT_BrushStyle, ZCategorize::CT_BrushStyleItem },
    { ZLibraryPaths::PackageBrushShapes, ZResource::PT_BrushShape, ZCategorize::CT_BrushShapeItem },
    { ZLibraryPaths::PackageMapCharts, ZResource::PT_MapChart, ZCategorize::CT_MapChartItem },
};

using Slot = ZResourcePackage::CategorySlot;

// The order in which a package loads its categories.
const Slot kLoadOrder[] = {
    ZResourcePackage::StageSlot,      ZResourcePackage::DocumentTemplateSlot,
    ZResourcePackage::BackgroundSlot, ZResourcePackage::EffectSlot,
    ZResourcePackage::SymbolSlot,     ZResourcePackage::ShapeStyleSlot,
    ZResourcePackage::ShapeSlot,      ZResourcePackage::MaskFrameSlot,
    ZResourcePackage::PhotoFrameSlot, ZResourcePackage::BrushStyleSlot,
    ZResourcePackage::BrushShapeSlot, ZResourcePackage::MapChartSlot,
};

// The order in which singleCategory looks for the package's first kind.
const Slot kSingleOrder[] = {
    ZResourcePackage::DocumentTemplateSlot,
    ZResourcePackage::BackgroundSlot,
    ZResourcePackage::SymbolSlot,
    ZResourcePackage::EffectSlot,
    ZResourcePackage::ShapeSlot,
    ZResourcePackage::PhotoFrameSlot,
    ZResourcePackage::MaskFrameSlot,
    ZResourcePackage::ShapeStyleSlot,
    ZResourcePackage::BrushShapeSlot,
    ZResourcePackage::BrushStyleSlot,
    ZResourcePackage::MapChartSlot,
};

// The kinds a package is split into: slot and the suffix of the new package's name.
const struct
{
    // Index into both m_categories and kSlots. Document templates and stages have no row, since
    // they stay behind in the package being split.
    Slot slot;
    QLatin1String suffix;
} kSplitKinds[] = {
    { ZResourcePackage::BackgroundSlot, QLatin1String("_background") },
    { ZResourcePackage::EffectSlot, QLatin1String("_effect") },
    { ZResourcePackage::SymbolSlot, QLatin1String("_symbol") },
    { ZResourcePackage::ShapeStyleSlot, QLatin1String("_shapeStyle") },
    { ZResourcePackage::ShapeSlot, QLatin1String("_shapeFrame") },
    { ZResourcePackage::MaskFrameSlot, QLatin1String("_maskFrame") },
    { ZResourcePackage::PhotoFrameSlot, QLatin1String("_photoFrame") },
    { ZResourcePackage::BrushStyleSlot, QLatin1String("_brushStyle") },
    { ZResourcePackage::BrushShapeSlot, QLatin1String("_brushShape") },
    // Map charts get a package of their own too, so removing the split folder loses none.
    { ZResourcePackage::MapChartSlot, QLatin1String("_mapChart") },
};

// Whether path lies inside folder (or is folder), by cleaned absolute paths and, where both
// exist, with links resolved.
bool lexicallyInside(const QString &path, const QString &folder)
{
    // Cleaning removes ".." and trailing slashes before the texts are compared. The slash added to
    // the folder keeps siblings apart: "/lib/pack2" starts with "/lib/pack" but not with
    // "/lib/pack/".
    const QString cleanPath = QDir::cleanPath(QDir(path).absolutePath());
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    if (cleanPath != cleanFolder && !cleanPath.startsWith(cleanFolder + QLatin1Char('/')))
        return false;
    // A link below the folder can lead elsewhere although the text fits, so an existing path gets
    // the second check. A path that does not exist yet is judged by its text alone.
    if (QFileInfo::exists(cleanPath))
        return zekraPathInsideFolder(cleanPath, cleanFolder);
    return true;
}

} // namespace

QString ZResourcePackage::slotFolder(CategorySlot slot)
{
    // The range check comes before the table is read, so a slot value that is out of range gives
    // an empty string.
    return slot >= 0 && slot < SlotCount ? QString(kSlots[slot].folder) : QString();
}

int ZResourcePackage::slotFlag(CategorySlot slot)
{
    // Zero for a slot out of range, which matches no type mask.
    return slot >= 0 && slot < SlotCount ? kSlots[slot].flag : 0;
}

int ZResourcePackage::slotCategoryType(CategorySlot slot)
{
    return slot >= 0 && slot < SlotCount ? int(kSlots[slot].kind) : int(ZCategorize::CT_Unknown);
}

ZResourcePackage::ZResourcePackage(QObject *parent) : QObject(parent)
{
    // Without this the QML engine could take ownership of a package handed to it by a method call
    // and garbage-collect it while C++ still holds the pointer.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZResourcePackage::~ZResourcePackage()
{
    uninitialize();
}

// Unmarks and deletes the held categories. initialize calls it before refilling the slots and the
// destructor calls it last, so it must cope with slots that are already empty.
void ZResourcePackage::uninitialize()
{
    static const Slot order[] = { DocumentTemplateSlot, StageSlot,      BackgroundSlot,
                                  EffectSlot,           ShapeStyleSlot, ShapeSlot,
                                  MaskFrameSlot,        PhotoFrameSlot, BrushStyleSlot,
                                  BrushShapeSlot,       SymbolSlot,     MapChartSlot };
    auto *library = qobject_cast<ZResource *>(parent());
    for (const Slot slot : order) {
        // A reference to the slot itself, so that the assignment at the end of the loop clears the
        // array entry and not a copy.
        ZCategorize *&category = m_categories[slot];
        if (!category)
            continue;
        // A deleted category must not stay marked for the next save of any library.
        if (library)
            library->modifiedCategorizes().remove(category);
        // markModified falls back to the global library when the parent is none, so the mark may
        // sit in either set and both are cleared.
        if (g_resource)
            g_resource->modifiedCategorizes().remove(category);
        delete category;
        // category() and mergeWith take a null slot to mean that a category may be created, so a
        // dangling pointer must not remain.
        category = nullptr;
    }
}

QString ZResourcePackage::folderPath() const
{
    // Empty when the URL is not a local file. Callers take that as "no folder" and stop before
    // building paths from it.
    return m_resUrl.isLocalFile() ? QDir(m_resUrl.toLocalFile()).absolutePath() : QString();
}

QString ZResourcePackage::packagesFolder() const
{
    // The parent library goes first and the global one is the fallback, the same choice as in
    // markModified. Without a library or a resource root the result is empty, and removal and
    // splitting then do nothing.
    auto *library = qobject_cast<ZResource *>(parent());
    if (!library)
        library = g_resource;
    if (!library || library->resourcePath().isEmpty())
        return QString();
    return QDir(QDir(library->resourcePath()).absoluteFilePath(ZLibraryPaths::Packages))
        .absolutePath();
}

void ZResourcePackage::markModified(ZCategorize *category) const
{
    auto *library = qobject_cast<ZResource *>(parent());
    if (!library)
        library = g_resource;
    if (library && category)
        library->modifiedCategorizes().insert(category);
}

// Loads the package from the folder at url, which must lie inside libraryRoot. The refusals all
// come before the first member is changed, so a false result leaves the package as it was.
bool ZResourcePackage::initialize(const QUrl &url, const QString &libraryRoot)
{
    if (!url.isLocalFile())
        return false;
    const QDir dir(url.toLocalFile());
    const QString indexPath = dir.absoluteFilePath(QStringLiteral("index.json"));
    if (!dir.exists() || !QFile::exists(indexPath))
        return false;
    // Checked on the index file before it is opened, so an index that leads out of the library is
    // not read.
    if (!zekraPathInsideFolder(indexPath, libraryRoot)) {
        qWarning() << "the package" << dir.absolutePath() << "lies outside the library";
        return false;
    }
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Also catches text that does not parse, since the document is then null and holds no object.
    if (!document.isObject()) {
        qWarning() << "the package index" << indexPath
                   << "is not a JSON object:" << error.errorString();
        return false;
    }
    const QJsonObject index = document.object();
    const QString guid = index.value(QLatin1String("guid")).toString();
    // The GUID serves as a folder name in createNewInDir, so one that is not a plain folder name
    // is refused here.
    if (!zekraIsPlainFolderName(guid)) {
        qWarning() << "the package" << dir.absolutePath() << "has the unusable GUID" << guid;
        return false;
    }

    // Must be set before the icon is looked at, because isKeptIconUrl compares local paths with
    // folderPath().
    m_resUrl = url;
    setName(index.value(QLatin1String("name")).toString());
    m_guid = guid;
    emit guidChanged();
    // The index never makes the package copy a picture: its icon text is taken only when it
    // is one the package keeps.
    const QUrl icon(index.value(QLatin1String("icon")).toString());
    if (icon.isValid() && !icon.isEmpty()) {
        // When the index has no icon or an unusable one, m_iconUrl keeps its earlier value.
        if (isKeptIconUrl(icon)) {
            m_iconUrl = icon;
            emit iconChanged();
        } else {
            qWarning() << "the package" << dir.absolutePath() << "names the unusable icon" << icon;
        }
    }
    // A number outside the 64-bit range has no integer value: it counts as no author.
    const double author = index.value(QLatin1String("authorId")).toDouble(-1);
    // The bounds lie just under 2^63, about 9.223e18, so the cast stays in range: 1e19 becomes -1,
    // while 42 stays 42. A missing or non-numeric value arrives as -1 already.
    setAuthorId(author > -9.2e18 && author < 9.2e18 ? qint64(author) : -1);
    const int type =
        ZResource::packageTypesFromString(index.value(QLatin1String("type")).toString());
    if (type != m_type) {
        m_type = type;
        emit typeChanged();
    }

    // The categories of the package's kinds replace any held before.
    uninitialize();
    const QString root = dir.absolutePath();
    for (const Slot slot : kLoadOrder) {
        // With only the document template bit set, two slots pass this test, stages first and then
        // document templates.
        if (!(m_type & kSlots[slot].flag))
            continue;
        auto *category = new ZCategorize(this);
        m_categories[slot] = category;
        initCategorizeByDir(QDir(root + kSlots[slot].folder), *category, kSlots[slot].kind,
                            libraryRoot);
    }
    // Every category carries the package's name, whatever its own index says.
    setName(m_name);
    // From here on setAuthorId writes the index when the author changes; during a first load it
    // must not write back what is just being read.
    m_loaded = true;
    return true;
}

// Also renames the categories held at this moment. Those loaded later get the name from the second
// call at the end of initialize. The index is not written here.
void ZResourcePackage::setName(const QString &name)
{
    m_name = name;
    for (ZCategorize *category : m_categories) {
        if (category)
            category->setName(name);
    }
    emit nameChanged();
}

void ZResourcePackage::setGuid(const QString &guid)
{
    // Changes only the member: neither the folder's name nor the index follows by itself.
    m_guid = guid;
    emit guidChanged();
}

void ZResourcePackage::setAuthorId(qint64 authorId)
{
    // An unchanged author neither emits nor writes the index.
    if (authorId == m_authorId)
        return;
    m_authorId = authorId;
    emit authorIdChanged();
    if (m_loaded)
        updateIndexFile();
}

void ZResourcePackage::setVisible(bool visible)
{
    m_visible = visible;
    emit visibleChanged();
}

// Leaves the slots alone: a category whose bit is dropped stays held, and one whose bit is added
// appears when category() is asked for it. The caller writes the index, as splitPackage does.
void ZResourcePackage::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

// Accepts three forms: the bare text "icon", which updateIndexFile writes for a local icon, a qrc
// resource, and a local file within the package folder. Without a package folder no local file
// passes.
bool ZResourcePackage::isKeptIconUrl(const QUrl &url) const
{
    if (url.toString() == QLatin1String("icon"))
        return true;
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    const QString folder = folderPath();
    return url.isLocalFile() && !folder.isEmpty() && lexicallyInside(url.toLocalFile(), folder);
}

QUrl ZResourcePackage::icon() const
{
    // The bare text "icon" is a placeholder and not a usable location, so it is treated like an
    // unset icon and looked up in the folder below.
    if (m_iconUrl.toString() != QLatin1String("icon") && m_iconUrl.isValid() &&
        !m_iconUrl.isEmpty())
        return m_iconUrl;
    const QString folder = folderPath();
    // The test is made on the real file, but the returned URL ends in plain "icon", the same form
    // that setIcon stores.
    if (!folder.isEmpty() && QFileInfo(QDir(folder).absoluteFilePath(ZLibraryPaths::Icon)).isFile())
        return QUrl::fromLocalFile(QDir(folder).absoluteFilePath(QStringLiteral("icon")));
    return QUrl();
}

// An existing local picture is decoded and saved into the package folder; any other URL is only
// remembered, and only if isKeptIconUrl accepts it. The index is not updated here, so the caller
// has to do that.
void ZResourcePackage::setIcon(const QUrl &url, bool keep)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const QString folder = folderPath();
    if (folder.isEmpty())
        return;
    const QString iconPath = QDir(folder).absoluteFilePath(ZLibraryPaths::Icon);
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
        // The picture is read completely before the old icon is removed, so the package's own icon
        // file can be given as the source.
        const QImage image(url.toLocalFile());
        if (image.isNull()) {
            qWarning() << "the package icon" << url << "is no picture";
            return;
        }
        // A link in the icon's place is replaced, never written through.
        if (QFileInfo(iconPath).isSymLink() || QFileInfo::exists(iconPath))
            QFile::remove(iconPath);
        if (!saveImageFile(image, iconPath)) {
            qWarning() << "the package icon could not be written to" << iconPath;
            return;
        }
        // The icon is the folder's icon.png from now on, wherever the picture came from.
        m_iconUrl = QUrl::fromLocalFile(QDir(folder).absoluteFilePath(QStringLiteral("icon")));
        emit iconChanged();
        return;
    }
    QUrl candidate = url;
    // Strips the extension unless keep is set: "qrc:/a/icon.png" becomes "qrc:/a/icon". The dot
    // must come after the last slash, so "qrc:/a.b/icon" stays whole.
    if (!keep) {
        const QString text = url.toString();
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        const int slash = text.lastIndexOf(QLatin1Char('/'));
        if (dot > slash)
            candidate = QUrl(text.left(dot));
    }
    if (!isKeptIconUrl(candidate)) {
        qWarning() << "the package" << m_guid << "does not take the icon" << url;
        return;
    }
    m_iconUrl = candidate;
    emit iconChanged();
}

QUrl ZResourcePackage::preview() const
{
    const QString folder = folderPath();
    if (folder.isEmpty())
        return QUrl();
    const QString path = QDir(folder).absoluteFilePath(ZLibraryPaths::Preview);
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

void ZResourcePackage::setPreview(const QUrl &url)
{
    const QString folder = folderPath();
    // The comparison with preview() matters: the target is removed before copying, so setting the
    // present preview again would delete its own source.
    if (!url.isLocalFile() || folder.isEmpty() || url == preview())
        return;
    const QString path = QDir(folder).absoluteFilePath(ZLibraryPaths::Preview);
    // isSymLink is asked as well because exists follows links and reports false for one whose
    // target is gone.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        QFile::remove(path);
    if (!ZSafeWrite::copyFile(url.toLocalFile(), path))
        qWarning() << "the package preview" << url << "could not be copied";
    emit previewChanged();
}

// pt may hold several bits; the lowest matching slot wins. The category is created if the package
// has the kind but no category yet.
QObject *ZResourcePackage::categoryOfType(int pt)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        // Stages share the document template bit, so they are left to stageCategorizeObject.
        if (slot == StageSlot)
            continue;
        if (m_type & pt & kSlots[slot].flag)
            return category(CategorySlot(slot));
    }
    return nullptr;
}

// Returns what the first kind in kSingleOrder holds and creates nothing. If that slot is empty the
// result is null, even when a later kind has a category.
QObject *ZResourcePackage::singleCategory() const
{
    for (const Slot slot : kSingleOrder) {
        if (m_type & kSlots[slot].flag)
            return m_categories[slot];
    }
    return nullptr;
}

// The category gets the package's name and a fresh GUID; its directory is set only when the
// package has a local folder.
ZCategorize *ZResourcePackage::createCompatibleCategory(const QString &subFolder)
{
    auto *category = new ZCategorize(this);
    category->setName(m_name);
    category->setGuid(createGuidString());
    if (m_resUrl.isLocalFile())
        category->setDir(QDir(folderPath() + subFolder));
    return category;
}

// Creates the category on first request if its type bit is set, so a read can change the package.
// A category already held is returned whatever m_type says, and null means neither applies.
ZCategorize *ZResourcePackage::category(CategorySlot slot)
{
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    if (!m_categories[slot] && (m_type & kSlots[slot].flag))
        m_categories[slot] = createCompatibleCategory(kSlots[slot].folder);
    return m_categories[slot];
}

// The look without side effects: an empty slot stays empty.
ZCategorize *ZResourcePackage::heldCategory(CategorySlot slot) const
{
    return slot >= 0 && slot < SlotCount ? m_categories[slot] : nullptr;
}

// Like the accessors that follow, goes through category(), so reading it may create the category,
// and it is null when the package lacks the kind and holds none.
QObject *ZResourcePackage::documentTemplateCategorizeObject()
{
    return category(DocumentTemplateSlot);
}

// Depends on the document template bit, as stages have none of their own.
QObject *ZResourcePackage::stageCategorizeObject()
{
    return category(StageSlot);
}

QObject *ZResourcePackage::backgroundCategorizeObject()
{
    return category(BackgroundSlot);
}

QObject *ZResourcePackage::shapeCategorizeObject()
{
    return category(ShapeSlot);
}

QObject *ZResourcePackage::shapeStyleCategorizeObject()
{
    return category(ShapeStyleSlot);
}

QObject *ZResourcePackage::symbolCategorizeObject()
{
    return category(SymbolSlot);
}

QObject *ZResourcePackage::effectCategorizeObject()
{
    return category(EffectSlot);
}

QObject *ZResourcePackage::maskFrameCategorizeObject()
{
    return category(MaskFrameSlot);
}

QObject *ZResourcePackage::photoFrameCategorizeObject()
{
    return category(PhotoFrameSlot);
}

QObject *ZResourcePackage::brushStyleCategorizeObject()
{
    return category(BrushStyleSlot);
}

QObject *ZResourcePackage::brushShapeCategorizeObject()
{
    return category(BrushShapeSlot);
}

QObject *ZResourcePackage::mapChartCategorizeObject()
{
    return category(MapChartSlot);
}

// Needs a name, a GUID and a local folder; otherwise nothing is written. It writes the package's
// own index only, not those of its categories.
bool ZResourcePackage::updateIndexFile()
{
    if (m_name.isEmpty() || m_guid.isEmpty() || !m_resUrl.isLocalFile())
        return false;
    const QDir dir(folderPath());
    qDebug() << "fi writeable:" << QFileInfo(dir.absolutePath()).isWritable();
    const QString path = dir.absoluteFilePath(ZLibraryPaths::IndexFile);
    qDebug() << "updateIndexFile" << path;
    // A local icon is stored as the bare text "icon", so the index holds no absolute path and
    // stays valid when the folder moves. The author goes through a double, which is exact for
    // whole numbers up to 2^53.
    const QJsonObject index {
        { QStringLiteral("name"), m_name },
        { QStringLiteral("guid"), m_guid },
        { QStringLiteral("authorId"), double(m_authorId) },
        { QStringLiteral("icon"),
          m_iconUrl.isLocalFile() ? QStringLiteral("icon") : m_iconUrl.toString() },
        { QStringLiteral("type"), ZResource::packageTypesToString(m_type) },
    };
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(index).toJson(QJsonDocument::Indented));
    // Only the commit makes the new index count, so its result is the one reported.
    return file.commit();
}

// The GUID becomes a folder name only when it names exactly one folder inside parent.
bool ZResourcePackage::createNewInDir(const QDir &parent)
{
    if (m_name.isEmpty() || m_guid.isEmpty())
        return false;
    // Comes back empty when the GUID does not name a single child of parent; nothing has been
    // created by then.
    const QString folder = zekraJoinChild(parent.absolutePath(), m_guid);
    if (folder.isEmpty() || QFileInfo::exists(folder) || QFileInfo(folder).isSymLink() ||
        !QDir(parent).mkdir(m_guid))
        return false;
    // updateIndexFile finds its folder through this URL, so it has to be set first.
    m_resUrl = QUrl::fromLocalFile(folder);
    const bool written = updateIndexFile();
    // Loading the index just written puts a new package through the same checks as an installed
    // one and fills its categories.
    if (!written || !initialize(m_resUrl, parent.absolutePath())) {
        // An empty folder left behind would block the next attempt.
        QFile::remove(QDir(folder).absoluteFilePath(ZLibraryPaths::IndexFile));
        // rmdir removes an empty folder only, which is why the index is deleted before it.
        QDir(parent).rmdir(m_guid);
        m_resUrl = QUrl();
        return false;
    }
    return true;
}

// --- Removal, merge and split ---

bool ZResourcePackage::removePackageFolder(const QString &folder, const QString &packagesFolder)
{
    // Removes folder only if it is a direct child of packagesFolder. With "/lib/packages", the
    // folder "/lib/packages/abc" goes, while "/lib/packages/abc/x" and "/lib/packages" itself are
    // refused.
    if (folder.isEmpty() || packagesFolder.isEmpty())
        return false;
    // Cleaning drops a trailing slash, without which fileName() would be empty.
    const QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    if (info.isSymLink() || !info.isDir() || !zekraIsPlainFolderName(info.fileName()))
        return false;
    // Both parents are compared in canonical form, so a library reached through a link still
    // matches. A path that does not exist yields an empty string, which is tested so that two
    // empty results cannot count as equal.
    const QString parentPath = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parentPath.isEmpty() || parentPath != QFileInfo(packagesFolder).canonicalFilePath()) {
        qWarning() << "the folder" << info.absoluteFilePath()
                   << "is no package folder of the library; it is not removed";
        return false;
    }
    // QDir removes links inside the tree themselves, never what they point at.
    return QDir(info.absoluteFilePath()).removeRecursively();
}

bool ZResourcePackage::removeResource()
{
    // Works on the disk only; this object and its loaded categories remain.
    return removePackageFolder(folderPath(), packagesFolder());
}

// Copies source into target, creating target if needed and adding to it if it exists. Files
// already there are kept, and links are neither copied nor written through. A failed entry makes
// the result false but does not stop the others.
bool ZResourcePackage::copyFolderTree(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isSymLink() || !sourceInfo.isDir())
        return false;
    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink())
        return false;
    if (!targetInfo.isDir() && !QDir().mkpath(target))
        return false;
    bool ok = true;
    const QDir from(source);
    const QDir to(target);
    // Hidden and system entries are asked for explicitly, as the listing would otherwise leave
    // them out.
    const QFileInfoList entries = from.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString targetPath = to.absoluteFilePath(entry.fileName());
        const QFileInfo existing(targetPath);
        if (entry.isDir()) {
            // The call stands before ok on purpose: with the operands swapped, one earlier failure
            // would skip the copying of everything after it.
            ok = copyFolderTree(entry.absoluteFilePath(), targetPath) && ok;
        } else if (entry.isFile() && !existing.exists() && !existing.isSymLink()) {
            ok = ZSafeWrite::copyFile(entry.absoluteFilePath(), targetPath) && ok;
        }
    }
    return ok;
}

// Brings the other package's categories into this one, first the files and then the entries.
// Entries are moved, not duplicated, so the other package's category tree is changed too.
bool ZResourcePackage::mergeWith(ZResourcePackage *other)
{
    if (!other)
        return false;
    const QString otherFolder = other->folderPath();
    for (int index = 0; index < SlotCount; ++index) {
        const Slot slot = Slot(index);
        ZCategorize *source = other->m_categories[slot];
        if (!source)
            continue;
        ZCategorize *target = m_categories[slot];
        if (!target) {
            target = new ZCategorize(this);
            QString relative = kSlots[slot].folder;
            const QString sourceFolder = source->dir().absolutePath();
            // Keeps the source's place below its package: with "/p/a" and "/p/a/shapes" the rest
            // is "/shapes", slash included, which is then added to this package's folder. A source
            // lying elsewhere uses the slot's usual folder.
            if (!otherFolder.isEmpty() && sourceFolder.startsWith(otherFolder + QLatin1Char('/')))
                relative = sourceFolder.mid(otherFolder.size());
            target->setDir(QDir(folderPath() + relative));
            target->setName(m_name);
            target->setType(kSlots[slot].kind);
            m_categories[slot] = target;
        }
        const QDir sourceDir = source->dir();
        const QDir targetDir = target->dir();
        // Files present in the target are kept, in line with the rule below that installed items
        // win.
        copyFolderTree(sourceDir.absolutePath(), targetDir.absolutePath());

        // A local copy of the list, because takeSubCategorize changes the source's own list while
        // the loop runs.
        const QList<ZSubCategorize *> subs = source->subCategorizeList();
        for (ZSubCategorize *sub : subs) {
            if (ZSubCategorize *same = target->querySubCategorize(sub->name())) {
                // The installed item wins: only GUIDs it lacks come over.
                const QList<ZAbstractCategorizeItem *> items = sub->itemList();
                for (ZAbstractCategorizeItem *item : items) {
                    if (same->findItem(item->guid()))
                        continue;
                    // The item's URLs still point into the other package's folder and are shifted
                    // to the copied files.
                    item->moveUrls(sourceDir, targetDir);
                    same->appendItem(item);
                }
                continue;
            }
            // Taking works by name, so the lookup first makes sure that the name leads to this
            // very object and not to a namesake.
            if (source->querySubCategorize(sub->name()) == sub)
                source->takeSubCategorize(sub->name());
            target->appendSubCategorize(sub);
            for (ZAbstractCategorizeItem *item : sub->itemList())
                item->moveUrls(sourceDir, targetDir);
        }
        // The merged category is not saved here; the mark leaves that to the library.
        markModified(target);
    }
    return true;
}

// Makes a package of its own for each non-empty kind in kSplitKinds and returns those that
// succeeded. They get this package's parent as owner. This object is not deleted, even if its
// folder is removed at the end.
QList<ZResourcePackage *> ZResourcePackage::splitPackage()
{
    QList<ZResourcePackage *> made;
    const QString folder = folderPath();
    const QString packages = packagesFolder();
    if (folder.isEmpty() || packages.isEmpty())
        return made;
    const QDir packagesDir(packages);
    QObject *owner = parent();
    const QString iconFile = QDir(folder).absoluteFilePath(ZLibraryPaths::Icon);
    // The folder's icon file is preferred; failing that a qrc icon is passed on, and otherwise the
    // new packages get none.
    const QUrl iconUrl = QFileInfo(iconFile).isFile() ? QUrl::fromLocalFile(iconFile)
        : m_iconUrl.scheme() == QLatin1String("qrc")  ? m_iconUrl
                                                      : QUrl();

    for (const auto &kind : kSplitKinds) {
        ZCategorize *held = m_categories[kind.slot];
        if (!held || held->isEmpty())
            continue;
        const QString sub = kSlots[kind.slot].folder;
        const QString sourceFolder = folder + sub;
        const QFileInfo sourceInfo(sourceFolder);
        if (sourceInfo.isSymLink() || !sourceInfo.isDir())
            continue;
        const QString guid = createGuidString();
        // mkdir fails if the name is taken, so an existing package folder is not reused.
        if (!packagesDir.mkdir(guid))
            continue;
        const QString newFolder = packagesDir.absoluteFilePath(guid);
        // The kind keeps its relative sub-folder, where initialize of the new package will look
        // for it.
        copyFolderTree(sourceFolder, newFolder + sub);

        // The members are set directly, so no signal goes out and no index is written before the
        // package is complete.
        auto *package = new ZResourcePackage(owner);
        package->m_name = m_name + kind.suffix;
        package->m_guid = guid;
        package->m_type = kSlots[kind.slot].flag;
        package->m_authorId = m_authorId;
        package->m_resUrl = QUrl::fromLocalFile(newFolder);
        // The index must exist before initialize can read it. On failure both the object and its
        // folder are dropped, and this package keeps the kind's files.
        if (!package->updateIndexFile() || !package->initialize(package->m_resUrl, packages)) {
            delete package;
            removePackageFolder(newFolder, packages);
            continue;
        }
        if (iconUrl.isValid())
            package->setIcon(iconUrl, false);
        package->updateIndexFile();
        // The kind's folder leaves this package; a link there is removed, not followed.
        if (zekraPathStrictlyInsideFolder(sourceFolder, folder))
            QDir(sourceFolder).removeRecursively();
        made << package;
    }

    // A package with document templates lives on, narrowed to that type, which covers its stages
    // too. For example, one with templates and symbols yields a "_symbol" package and keeps the
    // templates; one with symbols only loses its folder.
    ZCategorize *documents = m_categories[DocumentTemplateSlot];
    if (documents && !documents->isEmpty()) {
        setType(ZResource::PT_DocumentTemplate);
        updateIndexFile();
    } else {
        removePackageFolder(folder, packages);
    }
    return made;
}
// --- end of removal, merge and split ---
