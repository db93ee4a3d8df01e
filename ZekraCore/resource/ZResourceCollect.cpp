/*
 * Copies parts of the open document (favourites, frames, shapes, shape styles, map charts,
 * brushes) into the resource library as new items. A typical collect finds the category of a
 * package slot, makes its folder, writes the item's files under a fresh GUID, lists the item in
 * the default sub-category, saves the category and emits a change signal. Files that can fail at
 * once are written before the item is listed, so a failure can be undone by deleting them. Icons
 * rendered by the grab service are the exception: the item is listed straight away with the path
 * its picture will have. Favourites go through one shared writer, which also settles who deletes
 * the collected object.
 */
#include "resource/ZResourceCollect.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "document/storage/ZBase64Stream.h"
#include "resource/Categorize/ZBrushShapeItem.h"
#include "resource/Categorize/ZBrushStyleItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZMaskFrameItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZMapIndex.h"
#include "resource/ZPaintingTools.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZResourcePackages.h"
#include "resource/ZTemplateLibrary.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZMath.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ShapeAttributeEditor/ZShapeStyleIcon.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QSettings>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// The template GUIDs of the two frames whose pictures can be collected.
const QString kBorderImageFrame = ZKnownTemplates::PhotoFrame;
const QString kImageFrame = ZKnownTemplates::MaskFrame;
// The built-in image visual that carries a collected effect group.
const QString kFavoriteVersion = QStringLiteral("ZEKRA 1.0");

// The category of a slot of the package with that GUID; a category the package made just now
// gets the slot's kind, so its index names it.
ZCategorize *packageCategory(const ZResourcePackages &packages, const QString &pkGuid,
                             ZResourcePackage::CategorySlot slot)
{
    // An unknown GUID or a slot without a category gives null, so callers must test the result
    // before using it, either directly or through CollectTarget::makeFolder().
    ZResourcePackage *package = packages.findPackageByGuid(pkGuid);
    ZCategorize *category = package ? package->category(slot) : nullptr;
    if (category && category->type() == ZCategorize::CT_Unknown)
        category->setType(ZCategorize::CategorizeType(ZResourcePackage::slotCategoryType(slot)));
    return category;
}

// The category's folder, made when missing; empty when the category has none or it cannot
// be made (for example because a file stands in its place).
QString makeCategoryFolder(const ZCategorize *category)
{
    // A null category is accepted here, which lets CollectTarget::makeFolder() serve as the only
    // check in most collects: an unknown package and a folder that cannot be made both end as an
    // empty path.
    if (!category || !category->hasDir())
        return QString();
    const QString folder = category->dir().absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        qWarning() << "the category folder" << folder << "could not be made";
        return QString();
    }
    return folder;
}

// The sub-category new items of a category go to (querySubCategorize("")), made with the
// empty name when the category has none; made tells whether it was made here.
ZSubCategorize *defaultSubCategorize(ZCategorize *category, bool *made)
{
    *made = false;
    // The category is used without a null test, so callers must have checked it. The made flag
    // matters only to callers that may still fail afterwards; they pass it to
    // dropMadeSubCategorize().
    ZSubCategorize *sub = category->querySubCategorize(QString());
    if (!sub) {
        sub = new ZSubCategorize(category);
        *made = true;
    }
    return sub;
}

// Takes a sub-category made for an item that was then not stored away again.
void dropMadeSubCategorize(ZCategorize *category, ZSubCategorize *sub, bool made)
{
    // Removal goes by the empty name, not by pointer, so the lookup is repeated to make sure that
    // name still leads to this very sub-category. The count test keeps a sub-category that has
    // received an item in the meantime.
    if (made && sub && sub->count() == 0 && category->querySubCategorize(QString()) == sub)
        category->removeSubCategorize(QString());
}

// Marks the categories for the next save and saves.
void finishCollect(ZLibraryContext &context, const QList<ZCategorize *> &categories)
{
    // All categories are marked before the one save, so a collect that changes two of them, such
    // as a document template with its stages, saves them together.
    for (ZCategorize *category : categories)
        context.modifiedCategorizes().insert(category);
    saveModifiedCategorizes(context);
}

// Lists a collected item in the default sub-category of its category (first, or last with
// atEnd), then marks the category and saves.
void listCollected(ZLibraryContext &context, ZCategorize *category, ZAbstractCategorizeItem *item,
                   bool atEnd = false)
{
    // The made flag is not needed after the call, because an item is added unconditionally and the
    // sub-category cannot stay empty. Callers must have finished every step that can fail, since
    // nothing here takes the item out again.
    bool made = false;
    ZSubCategorize *sub = defaultSubCategorize(category, &made);
    if (atEnd)
        sub->appendItem(item);
    else
        sub->insertItem(0, item);
    finishCollect(context, { category });
}

// A url property value (a QUrl or its text); an invalid url for a missing or null value.
QUrl urlOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QUrl();
    // A value that already holds a QUrl is returned as it is; only other types take the way
    // through text, where QUrl parses the string.
    if (value.userType() == QMetaType::QUrl)
        return value.toUrl();
    return QUrl(value.toString());
}

// A picture reference as a local path: a local file url, or a plain absolute path.
QString localPathOf(const QString &text)
{
    // On Windows a path such as C:/a.png parses as a url with the scheme "c", so it is not a local
    // file url and is accepted by the absolute path test below. A relative path passes neither
    // test and gives an empty string.
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (QFileInfo(text).isAbsolute())
        return text;
    return QString();
}

// Copies from to the new file to; false (nothing left behind) when from is not a readable
// file or to cannot be written. A copy never replaces a file.
bool copyNewFile(const QString &from, const QString &to)
{
    if (from.isEmpty() || !QFileInfo(from).isFile())
        return false;
    const QFileInfo target(to);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; a dangling link therefore counts as an occupied name.
    if (target.exists() || target.isSymLink() || !ZSafeWrite::copyFile(from, to)) {
        qWarning() << "could not copy" << from << "to" << to;
        return false;
    }
    return true;
}

// folder/name + "." + the suffix of path ("name" alone without a suffix).
QString withSuffixOf(const QString &folder, const QString &name, const QString &path)
{
    // suffix() is the part after the last dot with its case kept: for the folder /lib, the name G
    // and the path /pics/oak.tar.JPG the result is /lib/G.JPG.
    const QString suffix = QFileInfo(path).suffix();
    return folder + QLatin1Char('/') + name +
        (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Where a collect that writes files beside its category puts them: the category of a
// package slot, its folder (made by makeFolder()) and the new item's GUID.
struct CollectTarget
{
    CollectTarget(const ZResourcePackages &packages, const QString &pkGuid,
                  ZResourcePackage::CategorySlot slot)
        : category(packageCategory(packages, pkGuid, slot))
    { }

    // Makes the category folder; false when the category has none or it cannot be made.
    bool makeFolder()
    {
        // Must succeed before file() or copyIn() is used. Until then folder is empty and
        // file(".png") would give "/GUID.png", a path at the root of the file system.
        folder = makeCategoryFolder(category);
        return !folder.isEmpty();
    }

    // folder/GUID + suffix, a file of the new item.
    QString file(const QString &suffix) const { return folder + QLatin1Char('/') + guid + suffix; }

    // Copies the file source into the folder as the GUID with the suffix of source; the path
    // of the copy, or empty when nothing could be copied.
    QString copyIn(const QString &source) const
    {
        // The copy keeps the suffix of the source because the bytes are not converted, so the name
        // still tells the picture format.
        const QString copy = withSuffixOf(folder, guid, source);
        return copyNewFile(source, copy) ? copy : QString();
    }

    // May be null when the package or slot is not found. The guid below is made once per target
    // and is constant, so all files of one item and the item itself carry the same GUID.
    ZCategorize *category;
    QString folder;
    const QString guid = createGuidString();
};

// Lists a brush shape whose picture the collect has written.
void listBrushShape(ZLibraryContext &context, ZResourceCollect &collect,
                    const CollectTarget &target, const QString &picture)
{
    // The picture may still be on its way when it comes from a grab; the item stores only its url,
    // so the file need not exist yet.
    auto *item = new ZBrushShapeItem;
    item->setGuid(target.guid);
    item->setSource(QUrl::fromLocalFile(picture));
    listCollected(context, target.category, item);
    emit collect.brushShapesChanged();
}

// Asks for a render of object into the file path. An object without parent item would be
// given to the grab service, which deletes it after the grab: unless handOver allows that,
// a clone is rendered instead. A stage is never given away: it is rendered where the page
// view shows it, or off screen.
bool requestGrab(ZGrabObject *object, const QString &path, double size,
                 std::function<void(void *, QVariant &)> callback, const QVariant &argument,
                 bool handOver)
{
    // The object itself is rendered when it has a parent item, when the caller gives it away, or
    // when it is a stage. In the remaining case the clone is what the grab service deletes, and
    // the caller's object survives.
    ZGrabObject *target = object;
    if (!object->parentItem() && !handOver && !qobject_cast<ZStage *>(object)) {
        target = object->clone();
        if (!target) {
            qWarning() << "the icon of" << object << "cannot be rendered: it could not be cloned";
            return false;
        }
    }
    return target->grabImage(QUrl::fromLocalFile(path), size, std::move(callback), argument, true);
}

// The attribute object of an element, or null.
QObject *attributeOf(const QObject *element)
{
    // qobject_cast of a null pointer gives null, so a null element is fine here and simply has no
    // attribute. The frame collects rely on this to cover a missing symbol, frame and attribute
    // with one test.
    const auto *editable = qobject_cast<const ZEditable *>(element);
    return editable ? editable->attribute() : nullptr;
}

// A number property as int / double (0 when missing).
int intProperty(const QObject *object, const char *name)
{
    return object->property(name).toInt();
}

double realProperty(const QObject *object, const char *name)
{
    // NaN and infinity become 0, so such a value from a property does not reach the stored item.
    const double value = object->property(name).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// The border-image settings of a frame's attribute object, shared by the photo frame and
// the frame collects.
void takeBorderImageSettings(ZPhotoFrameItem *item, const QObject *attribute)
{
    // The settings are read by property name, so a property the attribute lacks gives 0 or false
    // instead of an error. Renaming a property on the attribute object would therefore silently
    // store zeros here.
    item->setLeft(intProperty(attribute, "borderLeft"));
    item->setRight(intProperty(attribute, "borderRight"));
    item->setTop(intProperty(attribute, "borderTop"));
    item->setBottom(intProperty(attribute, "borderBottom"));
    item->setTileMode(intProperty(attribute, "tileMode"));
    item->setHue(realProperty(attribute, "hue"));
    item->setSaturation(realProperty(attribute, "saturation"));
    item->setLightness(realProperty(attribute, "lightness"));
    item->setOpacity(realProperty(attribute, "opacity"));
    item->setScale(realProperty(attribute, "borderScale"));
    item->setColour(attribute->property("colour").toBool());
}

// Writes bytes to path through a temporary file.
bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    ZSafeFile file(path);
    // write() returns the number of bytes taken, or -1 on an error, so the comparison catches a
    // short write as well as a failed one. The file is then cancelled instead of committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ZResourceCollect::ZResourceCollect(ZLibraryContext &context, ZResourcePackages &packages,
                                   ZTemplateLibrary &templates, ZMapIndex &maps)
    : m_context(context), m_packages(packages), m_templates(templates), m_maps(maps)
{ }

// --- The favourite writer ---

ZFavorite *ZResourceCollect::saveFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object,
                                              int type, const QString &name,
                                              const QString &iconCopyFolder, bool grab, double size)
{
    // The object stays with the caller, as handOver is false. The category is only marked as
    // modified, so the caller has to save it, as collectDocumentAsTemplate() does through
    // finishCollect().
    return writeFavoriteItem(subCate, object, type, name, iconCopyFolder, grab, size, false);
}

// Writes the object and its information into a new folder named by a GUID, then lists a favourite
// for it. The item is created after the last step that can fail, so undoing a failure means
// removing the folder. With handOver the object belongs to this method from the call on, even when
// it returns null. The category is marked but not saved.
ZFavorite *ZResourceCollect::writeFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object,
                                               int type, const QString &name,
                                               const QString &iconCopyFolder, bool grab,
                                               double size, bool handOver)
{
    // An object handed over and not given to a grab is deleted here.
    const auto release = [object, handOver] {
        // Each way out must either call this or pass the object to the grab, but not both, or the
        // object would leak or be deleted twice. For a null object the delete does nothing.
        if (handOver)
            delete object;
    };
    if (!subCate || !object) {
        release();
        return nullptr;
    }
    ZCategorize *category = subCate->category();
    if (!category) {
        qWarning() << "a favourite needs a sub-category of a category (cate != NULL)";
        release();
        return nullptr;
    }
    const QString categoryFolder = makeCategoryFolder(category);
    const QString guid = createGuidString();
    // mkdir() makes a single level and fails when the name exists, so a favourite cannot end up in
    // a folder that is already in use. This is why the category folder must have been made first.
    if (categoryFolder.isEmpty() || !QDir(categoryFolder).mkdir(guid)) {
        qWarning() << "the favourite folder" << guid << "could not be made in" << categoryFolder;
        release();
        return nullptr;
    }
    const QString folder = categoryFolder + QLatin1Char('/') + guid;
    const QString favoritePath = folder + QLatin1Char('/') + ZLibraryPaths::FavoriteFile;
    // Covers failures from here on, when the folder exists: it removes the folder with whatever
    // was written and settles the ownership of the object. It returns null so that a caller can
    // write "return fail()".
    const auto fail = [&] {
        QDir(folder).removeRecursively();
        release();
        return nullptr;
    };
    // Saving has to come before the icon request below, because a handed over object is no longer
    // ours once the grab service has it.
    if (!object->saveToUrl(QUrl::fromLocalFile(favoritePath), 0, false)) {
        qWarning() << "the favourite" << favoritePath << "could not be written";
        return fail();
    }

    bool hasEffect = false;
    bool hasFrame = false;
    bool hasShapeStyle = false;
    QString itemType;
    const auto *symbol = qobject_cast<const ZSymbol *>(object);
    // The flags describe symbol favourites only. The carrier symbol of an effect group arrives
    // with type FT_EFFECT, so its flags stay false and its item type empty although it is a
    // symbol.
    if (symbol && type == ZFavorite::FT_SYMBOL) {
        hasEffect = symbol->effect() != nullptr;
        hasFrame = symbol->frame() != nullptr;
        hasShapeStyle = symbol->isShapeVisual();
        itemType = ZFavorite::itemTypeOf(symbol);
    }

    {
        // The same GUID, name, type and flags are set on the item below, so the two places must be
        // changed together. The item type and the version are set on the item only.
        const bool written = ZSafeWrite::writeSettings(
            folder + QLatin1Char('/') + ZLibraryPaths::FavoriteInfo, [&](QSettings &info) {
                info.beginGroup(QStringLiteral("INFO"));
                info.setValue(QStringLiteral("type"), type);
                info.setValue(QStringLiteral("categorize"), subCate->name());
                info.setValue(QStringLiteral("guid"), guid);
                info.setValue(QStringLiteral("name"), name);
                info.setValue(QStringLiteral("effect"), hasEffect);
                info.setValue(QStringLiteral("frame"), hasFrame);
                info.setValue(QStringLiteral("shape"), hasShapeStyle);
                info.endGroup();
            });
        if (!written) {
            qWarning() << "the favourite information in" << folder << "could not be written";
            return fail();
        }
    }

    auto *item = new ZFavorite;
    item->setName(name);
    item->setUrl(QUrl::fromLocalFile(favoritePath));
    item->setGuid(guid);
    item->setType(ZFavorite::ZFavoriteType(type));
    item->setHasEffect(hasEffect);
    item->setHasFrame(hasFrame);
    item->setHasShapeStyle(hasShapeStyle);
    item->setItemType(itemType);
    item->setVersion(kFavoriteVersion);
    if (grab) {
        const QString iconPath = folder + QLatin1Char('/') + ZLibraryPaths::Icon;
        const QString copyTarget = iconCopyFolder.isEmpty()
            ? QString()
            : QDir(iconCopyFolder).absoluteFilePath(ZLibraryPaths::Icon);
        // The url is set before the picture exists; listeners hear of the finished icon through
        // resourceChanged() from the callback. Without grab the item gets no icon url at all.
        item->setIcon(QUrl::fromLocalFile(iconPath));
        // The grab can finish after this collector is gone. The guarded pointer turns null in that
        // case and the callback does nothing, where a plain this would dangle.
        QPointer<ZResourceCollect> library(this);
        requestGrab(
            object, iconPath, size,
            [library](void *grabbed, QVariant &argument) {
                if (library)
                    library->onFavoriteIconGrabbed(grabbed, argument);
            },
            QStringList { iconPath, copyTarget }, handOver);
    } else {
        release();
    }
    // New favourites go to the front of the sub-category, so the latest one is listed first.
    subCate->insertItem(0, item);
    m_context.modifiedCategorizes().insert(category);
    return item;
}

// Runs when an icon has been rendered. The argument holds the icon path and the path for a second
// copy; the copy is made only if the icon file really exists and the second place is free.
// collectShape() passes an empty argument, so for it this only emits the signal.
void ZResourceCollect::onFavoriteIconGrabbed(void *, QVariant &argument)
{
    const QStringList paths = argument.toStringList();
    if (argument.canConvert<QStringList>() && paths.size() == 2 && !paths.at(1).isEmpty() &&
        QFileInfo(paths.at(0)).isFile() && !QFileInfo::exists(paths.at(1)) &&
        !QFileInfo(paths.at(1)).isSymLink())
        ZSafeWrite::copyFile(paths.at(0), paths.at(1));
    emit resourceChanged();
}
// --- end of the favourite writer ---

// --- Favourites ---

bool ZResourceCollect::collectFavorite(ZCategorize *category, ZGrabObject *object, int type,
                                       const QString &name, bool handOver)
{
    // The category must not be null; the public methods test it first. With handOver the object is
    // gone after this call whether it succeeds or not, so the caller must not touch it again.
    bool made = false;
    ZSubCategorize *sub = defaultSubCategorize(category, &made);
    if (!writeFavoriteItem(sub, object, type, name, QString(), true, 256, handOver)) {
        // The writer failed before listing anything, so a sub-category made just for this item is
        // still empty and is taken away again.
        dropMadeSubCategorize(category, sub, made);
        return false;
    }
    finishCollect(m_context, { category });
    emit resourceChanged();
    return true;
}

bool ZResourceCollect::collectBackground(ZBackground *bg, const QString &name,
                                         const QString &pkGuid)
{
    // The background stays with the caller: it is passed on without handOver, so a background
    // without a parent item is cloned for the icon.
    ZCategorize *category = packageCategory(m_packages, pkGuid, ZResourcePackage::BackgroundSlot);
    if (!bg || !category)
        return false;
    return collectFavorite(category, bg, ZFavorite::FT_BACKGROUND, name, false);
}

bool ZResourceCollect::collectSymbol(ZSymbol *sym, const QString &name, const QString &pkGuid,
                                     const QString &)
{
    // The symbol is only read and rendered, not given away. The last parameter is not used and
    // therefore has no name.
    ZCategorize *category = packageCategory(m_packages, pkGuid, ZResourcePackage::SymbolSlot);
    if (!sym || !category)
        return false;
    return collectFavorite(category, sym, ZFavorite::FT_SYMBOL, name, false);
}

bool ZResourceCollect::collectEffectGroup(ZSymbolEffectGroup *effectGroup, const QString &name,
                                          const QString &pkGuid)
{
    // An effect group cannot be saved as a favourite by itself, so a temporary symbol with an
    // image visual is built, given a copy of the group and stored as an FT_EFFECT favourite. The
    // original group stays on its owner.
    if (!effectGroup)
        return false;
    ZCategorize *category = packageCategory(m_packages, pkGuid, ZResourcePackage::EffectSlot);
    if (!category)
        return false;

    // The group is kept on a symbol that shows a picture of what it decorates.
    QString preview = QStringLiteral("qrc:/images/EffectTemplate.jpg");
    if (const ZSymbol *owner = effectGroup->symbolParent()) {
        // Text is tested first, so a text visual gets the text picture whatever its class. A
        // closed geometry gives the shape picture and an open one the line picture; a group
        // without owner, or on another kind of visual, keeps the general picture.
        if (owner->isTextVisual()) {
            preview = QStringLiteral("qrc:/images/textEffectTemplate.png");
        } else if (const auto *shape = qobject_cast<const ZShape *>(owner->visual())) {
            if (ZGeometry *geometry = shape->geometry()) {
                preview = geometry->isClosed()
                    ? QStringLiteral("qrc:/images/shapeEffectTemplate.png")
                    : QStringLiteral("qrc:/images/lineEffectTemplate.png");
            }
        }
    }
    QVariantMap args;
    args.insert(QStringLiteral("url"), QUrl(preview));
    args.insert(QStringLiteral("canScale"), false);
    args.insert(QStringLiteral("pos"), QPointF(0, 0));
    ZGrabObject *made = m_templates.createVisualByGuid(ZKnownTemplates::ImageVisual, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(made);
    // The template may give nothing or an object of another class. The uncast pointer is deleted,
    // as the cast one is null in both cases; deleting null is harmless.
    if (!visual) {
        delete made;
        qWarning() << "the image visual that carries a collected effect group is missing";
        return false;
    }
    ZSymbol *carrier = ZSymbol::createSymbol();
    carrier->setVisual(visual, true);

    QJsonObject json;
    // The group is copied by way of JSON: the first call, with false, fills json from the
    // original, and the second, with true, reads it into a new group without a symbol.
    effectGroup->onSerialize(json, false);
    auto *copy = new ZSymbolEffectGroup(nullptr);
    copy->onSerialize(json, true);
    // The carrier takes the copy only when setEffect() returns true; otherwise nobody owns it and
    // it is deleted here.
    if (!carrier->setEffect(copy, true))
        delete copy;

    // The carrier goes to the grab service, which deletes it once the icon is rendered.
    return collectFavorite(category, carrier, ZFavorite::FT_EFFECT, name, true);
}

bool ZResourceCollect::collectDocumentAsTemplate(const QString &name, const QString &pkGuid)
{
    // Stores each stage as a favourite in a sub-category named by stageGuid, and the template
    // itself as a folder named by templateGuid whose files refer to those stages by GUID. Both the
    // template and the stage category of the package are needed, so both are checked before
    // anything is written.
    ZCategorize *templates =
        packageCategory(m_packages, pkGuid, ZResourcePackage::DocumentTemplateSlot);
    ZCategorize *stages = packageCategory(m_packages, pkGuid, ZResourcePackage::StageSlot);
    // document() is asked only when zekraValid() holds; otherwise doc stays null, the main stage
    // becomes null too and the test below ends the collect.
    ZDocument *doc = zekraValid() ? &document() : nullptr;
    ZStage *mainStage = doc ? doc->mainStage() : nullptr;
    if (!templates || !stages || !mainStage)
        return false;
    const QString templatesFolder = makeCategoryFolder(templates);
    const QString stageGuid = createGuidString();
    const QString templateGuid = createGuidString();
    // This return needs no clean-up, because no sub-category has been made yet and the folder is
    // the first thing created.
    if (templatesFolder.isEmpty() || !QDir(templatesFolder).mkdir(templateGuid))
        return false;
    const QString templateFolder = templatesFolder + QLatin1Char('/') + templateGuid;

    bool madeTemplateSub = false;
    ZSubCategorize *templateSub = defaultSubCategorize(templates, &madeTemplateSub);
    ZSubCategorize *stageSub = stages->querySubCategorize(stageGuid);
    bool madeStageSub = false;
    // The name is compared too, so a sub-category that the lookup returns under another name is
    // not mistaken for this one. Only a sub-category made here may be removed by fail().
    if (!stageSub || stageSub->name() != stageGuid) {
        stageSub = new ZSubCategorize(stages);
        stageSub->setName(stageGuid);
        madeStageSub = true;
    }
    // Nothing half-written stays: the stage favourites go with their sub-category.
    const auto fail = [&] {
        if (madeStageSub)
            stages->removeSubCategorize(stageGuid);
        // The template item is appended after the last possible failure, so a template
        // sub-category made here is still empty at this point and can be dropped.
        dropMadeSubCategorize(templates, templateSub, madeTemplateSub);
        QDir(templateFolder).removeRecursively();
        return false;
    };

    // The main stage is rendered at 512 and the others at 256. Only the main stage passes
    // templateFolder, so that its finished icon is copied there and becomes the icon of the
    // template.
    ZFavorite *mainFavorite = saveFavoriteItem(stageSub, mainStage, ZFavorite::FT_STAGE,
                                               mainStage->name(), templateFolder, true, 512);
    if (!mainFavorite)
        return fail();
    for (ZStage *stage : doc->stages()) {
        if (!saveFavoriteItem(stageSub, stage, ZFavorite::FT_STAGE, stage->name(), QString(), true,
                              256))
            return fail();
    }

    {
        const bool infoWritten = ZSafeWrite::writeSettings(
            templateFolder + QLatin1Char('/') + ZLibraryPaths::FavoriteInfo, [&](QSettings &info) {
                info.beginGroup(QStringLiteral("INFO"));
                info.setValue(QStringLiteral("type"), int(ZFavorite::FT_DOCUMENT));
                info.setValue(QStringLiteral("categorize"), templateSub->name());
                info.setValue(QStringLiteral("guid"), templateGuid);
                info.setValue(QStringLiteral("name"), name);
                info.endGroup();
            });
        // The second file is written only if the first one was, so a single test covers both.
        // Unlike other favourites, this favourite file holds no object: it names the main stage
        // favourite and the sub-category with the stages, and keeps the document's uniform
        // switcher.
        const bool favorityWritten =
            infoWritten &&
            ZSafeWrite::writeSettings(
                templateFolder + QLatin1Char('/') + ZLibraryPaths::FavoriteFile,
                [&](QSettings &favority) {
                    favority.beginGroup(QStringLiteral("INFO"));
                    favority.setValue(QStringLiteral("MainStage"), mainFavorite->guid());
                    favority.setValue(QStringLiteral("SubStageCategorize"), stageGuid);
                    favority.setValue(QStringLiteral("UniformSwitcher"), doc->uniformSwitcher());
                    favority.endGroup();
                });
        if (!favorityWritten) {
            qWarning() << "the document template in" << templateFolder << "could not be written";
            return fail();
        }
    }

    auto *item = new ZFavorite;
    item->setGuid(templateGuid);
    // This file appears when the grab of the main stage ends and onFavoriteIconGrabbed() copies
    // the icon; until then the url names a file that is not there yet.
    item->setIcon(QUrl::fromLocalFile(templateFolder + QLatin1Char('/') + ZLibraryPaths::Icon));
    item->setName(name);
    item->setType(ZFavorite::FT_DOCUMENT);
    item->setUrl(
        QUrl::fromLocalFile(templateFolder + QLatin1Char('/') + ZLibraryPaths::FavoriteFile));
    templateSub->appendItem(item);

    finishCollect(m_context, { templates, stages });
    emit resourceChanged();
    return true;
}
// --- end of favourites ---

// --- Frames ---

bool ZResourceCollect::collectFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    // Accepts both kinds of frame and stores either as a photo frame item. A null symbol, a symbol
    // without frame and a frame without attribute all end in the one test of attribute, which also
    // makes it valid to use frame afterwards.
    ZSymbolFrame *frame = sym ? sym->frame() : nullptr;
    QObject *attribute = attributeOf(frame);
    if (!attribute)
        return false;
    const QString kind = frame->guidTemplate();
    const bool borderImage = kind == kBorderImageFrame;
    if (!borderImage && kind != kImageFrame)
        return false;
    // The two kinds keep their picture under different property names. Only a local file can be
    // copied, so a resource or web url ends the collect before a folder is made.
    const QUrl picture = urlOf(attribute->property(borderImage ? "frame" : "image"));
    if (!picture.isLocalFile())
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::PhotoFrameSlot);
    if (!target.makeFolder())
        return false;

    const QString copy = target.copyIn(picture.toLocalFile());
    if (copy.isEmpty())
        return false;
    auto *item = new ZPhotoFrameItem;
    item->setImage(QUrl::fromLocalFile(copy));
    item->setGuid(target.guid);
    item->setName(name);
    item->setMargins(frame->margins());
    if (borderImage) {
        // A mask the frame names must be copied along, or the item would name a missing file.
        const QUrl mask = urlOf(attribute->property("maskFrame"));
        if (mask.isLocalFile()) {
            // The mask is stored under the name maskFileName() derives from the copied picture,
            // not under its own name, so that the pair can be found from the picture alone, as
            // collectPhotoFrame() does.
            const QString maskCopy = maskFileName(copy);
            if (!copyNewFile(mask.toLocalFile(), maskCopy)) {
                // The item is not listed yet, so it is still ours to delete; the picture copied
                // before goes too, so a failed collect leaves no file.
                QFile::remove(copy);
                delete item;
                return false;
            }
            item->setMask(QUrl::fromLocalFile(maskCopy));
        }
        takeBorderImageSettings(item, attribute);
        item->setSourceOrderUp(attribute->property("sourceOrderUp").toBool());
    } else {
        // An image frame uses the same item fields with other meanings: its mode is stored 10
        // higher, so mode 2 becomes tile mode 12, and its reverse flag is kept in the colour flag.
        item->setTileMode(intProperty(attribute, "mode") + 10);
        item->setOpacity(realProperty(attribute, "opacity"));
        item->setColour(attribute->property("reverse").toBool());
    }

    listCollected(m_context, target.category, item);
    item->icon();
    emit resourceChanged();
    return true;
}

bool ZResourceCollect::collectPhotoFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    // Takes border image frames only, but unlike collectFrame() accepts a picture given as the
    // GUID of a library item, and finds the mask by file name instead of by property.
    ZSymbolFrame *frame = sym ? sym->frame() : nullptr;
    QObject *attribute = attributeOf(frame);
    if (!attribute || frame->guidTemplate() != kBorderImageFrame)
        return false;
    const QVariant frameValue = attribute->property("frame");
    if (!frameValue.isValid() || frameValue.isNull())
        return false;
    // Only the category is tested at first, because the lookup by GUID needs it. The folder is
    // made later, once a picture is known, so a failed lookup does not create one.
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::PhotoFrameSlot);
    if (!target.category)
        return false;

    QUrl picture = urlOf(frameValue);
    if (!picture.isLocalFile()) {
        // Not a file: the GUID of a photo frame of the library.
        const auto *known = qobject_cast<ZPhotoFrameItem *>(
            ZResourcePackages::findItemInCategorize(target.category, frameValue.toString()));
        if (!known)
            return false;
        picture = known->image();
    }
    // The picture is tested again because it may now come from a library item, whose image need
    // not be a local file either.
    if (!picture.isLocalFile() || !target.makeFolder())
        return false;
    const QString source = picture.toLocalFile();
    const QString copy = target.copyIn(source);
    if (copy.isEmpty())
        return false;
    // The mask goes along when the picture has one.
    const QString mask = maskFileName(source);
    // A picture without a mask file is fine. A mask that exists but cannot be copied ends the
    // collect, and the picture copy is removed with it.
    if (QFileInfo(mask).isFile() && !copyNewFile(mask, maskFileName(copy))) {
        QFile::remove(copy);
        return false;
    }

    auto *item = new ZPhotoFrameItem;
    item->setImage(QUrl::fromLocalFile(copy));
    item->setGuid(target.guid);
    item->setName(name);
    takeBorderImageSettings(item, attribute);
    listCollected(m_context, target.category, item);
    emit resourceChanged();
    return true;
}

bool ZResourceCollect::collectMaskFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    // Reads the same image property as collectFrame() does for this kind of frame, but stores a
    // mask frame item in its own slot. That item keeps the picture, GUID and name, and none of the
    // frame's settings.
    ZSymbolFrame *frame = sym ? sym->frame() : nullptr;
    QObject *attribute = attributeOf(frame);
    if (!attribute || frame->guidTemplate() != kImageFrame)
        return false;
    const QUrl picture = urlOf(attribute->property("image"));
    if (!picture.isLocalFile())
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::MaskFrameSlot);
    if (!target.makeFolder())
        return false;
    const QString copy = target.copyIn(picture.toLocalFile());
    if (copy.isEmpty())
        return false;

    auto *item = new ZMaskFrameItem;
    item->setIcon(QUrl::fromLocalFile(copy));
    item->setGuid(target.guid);
    item->setName(name);
    listCollected(m_context, target.category, item);
    emit resourceChanged();
    return true;
}
// --- end of frames ---

// --- Shapes, shape styles and map charts ---

bool ZResourceCollect::collectShape(ZSymbolVisual *shape, const QString &name,
                                    const QString &pkGuid)
{
    // The icon shows the whole owner symbol, while the item stores the pen, brush, backgrounds and
    // path of the shape itself. A shape without a symbol cannot be rendered this way and is
    // refused.
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    ZSymbol *owner = styleShape ? styleShape->symbolParent() : nullptr;
    if (!owner)
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::ShapeSlot);
    if (!target.makeFolder())
        return false;
    const QString iconPath = target.file(QStringLiteral(".png"));
    QPointer<ZResourceCollect> library(this);
    // The item is listed without waiting for this render. resourceChanged() is therefore emitted
    // below for the new item and again by the callback when the picture is ready.
    requestGrab(
        owner, iconPath, 256,
        [library](void *grabbed, QVariant &argument) {
            if (library)
                library->onFavoriteIconGrabbed(grabbed, argument);
        },
        QVariant(), false);

    ZGeometry *geometry = styleShape->geometry();
    auto *item = new ZShapePathTemplate(target.guid, name, iconPath, styleShape->pen(),
                                        styleShape->penBackground(), styleShape->brush(),
                                        styleShape->background(),
                                        geometry ? geometry->path() : QPainterPath());
    // A shape without geometry has been stored with an empty path; its pens and brushes are still
    // kept.
    listCollected(m_context, target.category, item);
    emit resourceChanged();
    return true;
}

bool ZResourceCollect::collectShapeStyle(ZSymbolVisual *shape, const QString &name,
                                         const QString &pkGuid)
{
    // Needs no symbol, since the preview is drawn from the new item and not from the shape on the
    // page. The drawing happens here and not in the grab service, so a preview that cannot be
    // saved still stops the collect.
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    if (!styleShape)
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::ShapeStyleSlot);
    if (!target.makeFolder())
        return false;
    auto *item = new ZShapeStyleTemplate(target.guid, name, styleShape);
    QImage icon(256, 200, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
    icon.fill(Qt::transparent);
    ZShapeStyleIcon::renderToImage(icon, item);
    const QString iconPath = target.file(QStringLiteral(".png"));
    if (!saveImageFile(icon, iconPath)) {
        qWarning() << "the shape style preview" << iconPath << "could not be written";
        delete item;
        return false;
    }
    item->setIcon(QUrl::fromLocalFile(iconPath));
    listCollected(m_context, target.category, item);
    emit resourceChanged();
    return true;
}

bool ZResourceCollect::collectMapChart(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    // Builds a map from the shapes on a page: each child symbol with a ZShape visual gives one
    // named outline. The outlines are drawn into a preview and written as JSON, and the new map
    // file is indexed at the end.
    auto *page = sym ? qobject_cast<ZPage *>(sym->visual()) : nullptr;
    if (!page)
        return false;
    QList<ZSymbol *> children;
    for (ZSymbol *child : page->symbolChildren()) {
        if (qobject_cast<ZShape *>(child->visual()))
            children << child;
    }
    if (children.isEmpty())
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::MapChartSlot);
    if (!target.makeFolder())
        return false;

    // Each outline in the collected symbol's coordinates, relative to its box; a later child
    // of the same name replaces an earlier one.
    const QPointF origin = sym->bbxOnSelf().topLeft();
    // The map is sorted by child name, so outlines are drawn in that order and not in the order of
    // the page; where they overlap, the later name lies on top.
    QMap<QString, QPainterPath> paths;
    for (ZSymbol *child : qAsConst(children)) {
        auto *shape = qobject_cast<ZShape *>(child->visual());
        ZGeometry *geometry = shape->geometry();
        if (!geometry)
            continue;
        // The path is a copy, so moving its points leaves the shape's own geometry unchanged.
        QPainterPath path = geometry->path();
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            // Each element is moved, including the control points of curves. With the box origin
            // at (100, 50), a point that maps to (110, 55) in the symbol is stored as (10, 5).
            const QPointF point = shape->mapToItem(sym, QPointF(element.x, element.y)) - origin;
            path.setElementPositionAt(i, point.x(), point.y());
        }
        paths.insert(child->name(), path);
    }
    // A default QRectF is null, and united() with a null rectangle returns the other one, so the
    // first outline sets the box without pulling in the point (0, 0).
    QRectF box;
    for (const QPainterPath &path : qAsConst(paths))
        box = box.united(path.boundingRect());

    const QString iconPath = target.file(QStringLiteral(".png"));
    const QString mapPath = target.file(QStringLiteral(".zmap"));
    // Sizes are rounded up so that the last partial pixel fits: a width of 120.3 gives 121. The
    // minimum of 1 keeps the image valid when the outlines are flat or no child had a geometry, as
    // a QImage with a zero side is null.
    QImage picture(qMax(1, int(std::ceil(box.width()))), qMax(1, int(std::ceil(box.height()))),
                   QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is read for scaling and saving.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the corner of the box to the image origin: with a box starting at (-5, 20), the
        // point (-5, 20) is drawn at (0, 0). The stored paths keep their own coordinates.
        painter.translate(-box.topLeft());
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(QBrush(Qt::blue, Qt::SolidPattern));
        for (const QPainterPath &path : qAsConst(paths))
            painter.drawPath(path);
    }
    QJsonObject encoded;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        encoded.insert(it.key(), zss::painterPathToBase64(it.value()));
    QJsonObject map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("guid"), target.guid);
    map.insert(QStringLiteral("paths"), encoded);
    // The map file is written only after the icon was saved. On failure both names are removed
    // without asking which one exists, because removing a missing file just returns false.
    if (!saveImageFile(fitImage(picture, 256, 256, false), iconPath) ||
        !writeFileAtomically(mapPath, QJsonDocument(map).toJson(QJsonDocument::Indented))) {
        qWarning() << "the map chart" << target.guid << "could not be written into"
                   << target.folder;
        QFile::remove(iconPath);
        QFile::remove(mapPath);
        return false;
    }

    auto *item = new ZMapChartItem;
    item->setGuid(target.guid);
    item->setIcon(QUrl::fromLocalFile(iconPath));
    item->setFile(QUrl::fromLocalFile(mapPath));
    item->setName(name);
    // Map charts are added at the end of the sub-category, while the other collects that use
    // listCollected() put the new item first.
    listCollected(m_context, target.category, item, true);
    emit resourceChanged();
    m_maps.indexMapFile(mapPath);
    return true;
}
// --- end of shapes, shape styles and map charts ---

// --- Brushes ---

bool ZResourceCollect::collectBrushShape(const QString &icon, const QString &pkGuid)
{
    // Takes a picture file given as a url or an absolute path. The source is checked before the
    // target is set up, so a wrong path creates no folder.
    const QString source = localPathOf(icon);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::BrushShapeSlot);
    if (!target.makeFolder())
        return false;
    const QString picture = target.file(QStringLiteral(".png"));
    // The picture is scaled with 200 by 200 as the size and written under the new GUID; whatever a
    // failed scaling left there is removed.
    if (!ZMath::scaleImage(200, 200, source, picture)) {
        QFile::remove(picture);
        return false;
    }
    listBrushShape(m_context, *this, target, picture);
    return true;
}

bool ZResourceCollect::collectBrushShape(ZSymbolVisual *shape, const QString &,
                                         const QString &pkGuid)
{
    // A shape with a symbol is rendered as the tip. A null shape, or one without a symbol, falls
    // back to the current brush, which is asked for only in that case.
    ZSymbol *owner = shape ? shape->symbolParent() : nullptr;
    // Without a symbol, the brush of the canvas editor in use gives its tip picture.
    ZPaintingTools *tools = ZPaintingTools::installed();
    ZPaintingBrush brush;
    const bool hasBrush = !owner && tools && tools->currentBrush(brush);
    // The fallback needs a brush whose source is a local file, since that file is copied; without
    // it nothing is made.
    if (!owner && !(hasBrush && brush.source.isLocalFile()))
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::BrushShapeSlot);
    if (!target.makeFolder())
        return false;
    const QString picture = target.file(QStringLiteral(".png"));
    if (owner) {
        // No callback is given, so brushShapesChanged() is emitted when the item is listed and not
        // again when the render is finished.
        requestGrab(owner, picture, 200, nullptr, QVariant(), false);
    } else if (!copyNewFile(brush.source.toLocalFile(), picture)) {
        return false;
    }
    listBrushShape(m_context, *this, target, picture);
    return true;
}

bool ZResourceCollect::collectBrushStyle(const QString &, const QString &pkGuid)
{
    // Stores the brush of the canvas editor in use with a preview and its own copy of the tip
    // file. The conditions are tested in order with the folder last, so an unusable brush does not
    // create one.
    ZPaintingTools *tools = ZPaintingTools::installed();
    if (!tools || !tools->canvasEditorInUse())
        return false;
    CollectTarget target(m_packages, pkGuid, ZResourcePackage::BrushStyleSlot);
    if (!target.category)
        return false;
    ZPaintingBrush brush;
    if (!tools->currentBrush(brush) || !brush.source.isLocalFile() || !target.makeFolder())
        return false;
    const QString iconPath = target.file(QStringLiteral(".png"));
    const QString sourcePath = brush.source.toLocalFile();
    // The "_src" keeps the two files apart. For the GUID G and a tip leaf.png the preview is G.png
    // and the copy G_src.png; without it both would be G.png and copyNewFile() would refuse the
    // second.
    const QString sourceCopy =
        withSuffixOf(target.folder, target.guid + QStringLiteral("_src"), sourcePath);
    if (!saveImageFile(tools->brushPreview(), iconPath)) {
        qWarning() << "the brush preview" << iconPath << "could not be written";
        return false;
    }
    if (!copyNewFile(sourcePath, sourceCopy)) {
        // The preview was already written, so it is removed when the tip cannot be copied.
        QFile::remove(iconPath);
        return false;
    }

    auto *item = new ZBrushStyleItem;
    item->setGuid(target.guid);
    item->setIcon(QUrl::fromLocalFile(iconPath));
    // Has to come before setBrush(), so that the item refers to the copy in the library folder and
    // still works when the original tip file is moved or deleted.
    brush.source = QUrl::fromLocalFile(sourceCopy);
    item->setBrush(brush);
    listCollected(m_context, target.category, item);
    emit brushStylesChanged();
    return true;
}
// --- end of brushes ---
