/*
 * Puts the resource library behind one QObject: nearly every method passes its arguments to one
 * service and returns the answer unchanged. The constructor builds a shared ZLibraryContext and
 * hands it, and some services, to the others by reference; C++ initialises members in declaration
 * order, so each must be declared after those it is built from. Changes travel the other way, as
 * service signals re-emitted by this object. initialize() runs the start-up service and then ties
 * the library to the open document; uninitialize() runs the matching shut-down and drops that tie.
 */
#include "resource/ZResource.h"

#include "document/ZDocument.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZFontCatalogue.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryStartup.h"
#include "resource/ZMapIndex.h"
#include "resource/ZResourceCollect.h"
#include "resource/ZResourceDefaults.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZResourcePackages.h"
#include "resource/ZTemplateLibrary.h"
#include "resource/ZUsedShapeStyles.h"
#include "runtime/Globals.h"
#include "visuals/ZStyleShape.h"

#include <QMetaEnum>

// --- The library object ---

ZResource::ZResource(QObject *parent)
    : QObject(parent), m_context(new ZLibraryContext), m_fonts(new ZFontCatalogue(*m_context)),
      m_defaults(new ZResourceDefaults(*m_context)), m_maps(new ZMapIndex(*m_context)),
      m_usedStyles(new ZUsedShapeStyles(*this)),
      m_packages(new ZResourcePackages(*this, *m_context)),
      m_templates(new ZTemplateLibrary(*this, *m_context, *m_packages)),
      m_collect(new ZResourceCollect(*m_context, *m_packages, *m_templates, *m_maps)),
      m_startup(new ZLibraryStartup(*m_context, *m_templates, *m_packages, *m_usedStyles, *m_maps,
                                    *m_fonts))
{
    // The services' changes become the library's own signals, in the order they are told.
    connect(m_usedStyles.get(), &ZUsedShapeStyles::changed, this, &ZResource::resourceChanged);
    // Each link joins a signal to a signal, so a listener needs to know this object only. They are
    // made here, not in initialize(), because start-up emits its own signals from inside that
    // call. The used styles, the packages and the templates were handed this object while it was
    // still being built, so their constructors must not call methods that lean on a service built
    // later.
    connect(m_packages.get(), &ZResourcePackages::resourceChanged, this,
            &ZResource::resourceChanged);
    connect(m_packages.get(), &ZResourcePackages::packagesChanged, this,
            &ZResource::packagesChanged);
    connect(m_collect.get(), &ZResourceCollect::resourceChanged, this, &ZResource::resourceChanged);
    connect(m_collect.get(), &ZResourceCollect::brushStylesChanged, this,
            &ZResource::brushStylesChanged);
    connect(m_collect.get(), &ZResourceCollect::brushShapesChanged, this,
            &ZResource::brushShapesChanged);
    // registerStart() goes out once the roots are set and before the built-in templates are made;
    // registerComplete() follows the last loading step. Both reach listeners while
    // ZResource::initialize() has not yet returned.
    connect(m_startup.get(), &ZLibraryStartup::registerStart, this, &ZResource::registerStart);
    connect(m_startup.get(), &ZLibraryStartup::registerComplete, this,
            &ZResource::registerComplete);
    connect(m_startup.get(), &ZLibraryStartup::resourceChanged, this, &ZResource::resourceChanged);
}

// The packages are deleted while this is still a library (their categories leave its
// modified set, which a package reaches through its parent), then the built-in templates.
ZResource::~ZResource()
{
    // Needs the services alive, as the shut-down works on templates, used styles and fonts. It
    // also runs for a library that was never initialised or is shut down already, so those
    // services have to accept being cleared with nothing loaded.
    uninitialize();
    // The start-up and collecting services hold references to the others, so they go before
    // anything they refer to.
    m_startup.reset();
    m_collect.reset();
    m_packages.reset();
    m_templates.reset();
    m_usedStyles.reset();
    // Nothing reaches a library that is going through the interface start-up installed.
    if (ZTemplateSource::installed() == this)
        ZTemplateSource::install(nullptr);
    // The comparison leaves alone an interface that another library has installed since; clearing
    // it blindly would cut that one off.
    if (ZFontFamilies::installed() == this)
        ZFontFamilies::install(nullptr);
}

QObject *ZResource::visualTemplatesObject() const
{
    // The Object() forms return the same pointer as the typed getters further down, as a QObject.
    // The conversion needs the full definition of ZCategorize, so its include above cannot shrink
    // to a forward declaration.
    return m_templates->visualTemplates();
}

QObject *ZResource::backgroundTemplatesObject() const
{
    return m_templates->backgroundTemplates();
}

QObject *ZResource::effectTemplatesObject() const
{
    return m_templates->effectTemplates();
}

QObject *ZResource::frameTemplatesObject() const
{
    return m_templates->frameTemplates();
}

QObject *ZResource::switcherTemplatesObject() const
{
    return m_templates->switcherTemplates();
}

QObject *ZResource::blenderTemplatesObject() const
{
    return m_templates->blenderTemplates();
}

QObject *ZResource::usedShapeStyleCategorizeObject() const
{
    return m_usedStyles->categorize();
}

ZCategorize *ZResource::visualTemplates() const
{
    // The category belongs to the template library, and uninitialize() deletes it, so a caller
    // must fetch it again after a restart.
    return m_templates->visualTemplates();
}

ZCategorize *ZResource::backgroundTemplates() const
{
    return m_templates->backgroundTemplates();
}

ZCategorize *ZResource::effectTemplates() const
{
    return m_templates->effectTemplates();
}

ZCategorize *ZResource::frameTemplates() const
{
    return m_templates->frameTemplates();
}

ZCategorize *ZResource::switcherTemplates() const
{
    return m_templates->switcherTemplates();
}

ZCategorize *ZResource::blenderTemplates() const
{
    return m_templates->blenderTemplates();
}

ZSubCategorize *ZResource::usedShapeStyleCategorize() const
{
    return m_usedStyles->categorize();
}

ZSwitcherTemplate *ZResource::defaultSwitcherTemplate() const
{
    return m_templates->defaultSwitcherTemplate();
}

ZTemplate *ZResource::shapeGroupTemplate() const
{
    return m_templates->shapeGroupTemplate();
}

QFileSystemWatcher &ZResource::iconItemWatcher()
{
    return m_context->iconItemWatcher();
}

QSet<ZCategorize *> &ZResource::modifiedCategorizes()
{
    // A reference to the context's own set, not a copy: what callers add or take out is what
    // save() works from later. Start-up uses the same set to drop the system templates before its
    // own save.
    return m_context->modifiedCategorizes();
}

const QMap<QString, QSet<QString>> &ZResource::mapNameIndex() const
{
    // Both index getters return live references into ZMapIndex. A later indexMapFile() changes
    // what they show, so iterate over a copy when files may be indexed meanwhile.
    return m_maps->mapNameIndex();
}

const QMap<QString, QString> &ZResource::mapFileNames() const
{
    return m_maps->mapFileNames();
}

QUrl ZResource::getDynamicResourcePath() const
{
    // The user's root, which initialize() received as resourceUrl; the next getter gives the
    // shipped one. The two are the same folder when the library was started with two URLs.
    return m_context->resourceUrl();
}

QUrl ZResource::getShippedResourcePath() const
{
    return m_context->shippedResourceUrl();
}

void ZResource::onResourceChanged() { }
// --- end of the library object ---

// --- Start-up and shut-down ---

bool ZResource::initialize(const QUrl &templateUrl, const QUrl &resourceUrl)
{
    // One folder serves as both roots here, so the packages and the shipped maps are read under
    // the same root.
    return initialize(templateUrl, resourceUrl, resourceUrl);
}

bool ZResource::initialize(const QUrl &templateUrl, const QUrl &resourceUrl, const QUrl &shippedUrl)
{
    if (!m_startup->initialize(templateUrl, resourceUrl, shippedUrl))
        return false;
    // Only a document that exists at this moment is followed. The handle is kept so that
    // uninitialize() can drop exactly this link, and testing it keeps onClosingDocument() from
    // being connected twice.
    if (g_document && !m_closingConnection)
        m_closingConnection =
            connect(g_document, &ZDocument::closingDocument, this, &ZResource::onClosingDocument);
    // uninitialize() leaves this link and the next in place, so a second start would double them;
    // UniqueConnection refuses the duplicate.
    connect(this, &ZResource::resourceChanged, this, &ZResource::onResourceChanged,
            Qt::UniqueConnection);
    // From here on a resourceChanged() is followed by packagesChanged(), whichever service raised
    // it. On the first start the link comes after start-up's own resourceChanged(), so that one
    // emission does not pass through it.
    connect(this, &ZResource::resourceChanged, this, &ZResource::packagesChanged,
            Qt::UniqueConnection);
    return true;
}

void ZResource::uninitialize()
{
    m_startup->uninitialize();
    // The connection, not the document: the document may be gone already.
    disconnect(m_closingConnection);
    // An empty handle tests as false, so the next initialize() connects to whatever g_document is
    // by then. When there was no document to connect to, disconnect() above got an empty handle
    // and only returned false.
    m_closingConnection = QMetaObject::Connection();
}

bool ZResource::isInitialized() const
{
    return m_templates->isInitialized();
}

QString ZResource::templatePath() const
{
    return m_context->templatePath();
}

QString ZResource::resourcePath() const
{
    return m_context->resourcePath();
}

QString ZResource::shippedResourcePath() const
{
    return m_context->shippedResourcePath();
}

void ZResource::indexMapFile(const QString &path)
{
    // Call this after initialize(). indexLibraryMaps() skips its scan as soon as the index holds
    // one name, so a custom file added earlier would keep the shipped maps out of the index.
    m_maps->indexMapFile(path);
}

// The panels go first, then the used shape styles start anew (the counts point at the
// document's shapes), then the creator options; the creators and editors stay.
void ZResource::onClosingDocument()
{
    // Reached through m_closingConnection. The library itself stays initialised: only the panels,
    // the used styles and the creator options are dropped, and categories, packages and the map
    // index are not touched here.
    m_templates->freeAttributeEditors();
    m_usedStyles->reset();
    m_templates->freeCreatorOptions();
}

void ZResource::onUsedStyleShapeDestroyed(QObject *shape)
{
    // When QObject::destroyed() leads here, the object is already down to its QObject part: use
    // the pointer to look up an entry, and never cast it back to a shape and call it. The same
    // goes for the style in the next method.
    m_usedStyles->shapeDestroyed(shape);
}

void ZResource::onUsedStyleTemplateDestroyed(QObject *style)
{
    m_usedStyles->templateDestroyed(style);
}

void ZResource::save()
{
    // Works from the same context as the save that ends start-up's loading, so a category has to
    // be in modifiedCategorizes() by now for its change to be written.
    saveModifiedCategorizes(*m_context);
}
// --- end of start-up and shut-down ---

// --- Templates ---

ZGrabObject *ZResource::createVisualByGuid(const QString &guid, const QVariant &args)
{
    return m_templates->createVisualByGuid(guid, args);
}

ZGrabObject *ZResource::createEffectByGuid(const QString &guid, const QVariant &args)
{
    return m_templates->createEffectByGuid(guid, args);
}

ZGrabObject *ZResource::createFrameByGuid(const QString &guid, const QVariant &args)
{
    return m_templates->createFrameByGuid(guid, args);
}

ZBackground *ZResource::createBackgroundByGuid(const QString &guid, const QVariant &args)
{
    return m_templates->createBackgroundByGuid(guid, args);
}

ZBackground *ZResource::createBackgroundByGuid(const QString &guid)
{
    // An invalid QVariant stands for no arguments, so the short form behaves just as the long one
    // called with QVariant().
    return m_templates->createBackgroundByGuid(guid, QVariant());
}

ZBlender *ZResource::createBlenderByGuid(const QString &guid)
{
    return m_templates->createBlenderByGuid(guid);
}

ZSymbolEffectGroup *ZResource::createEffectGroupByGuid(const QString &guid)
{
    return m_templates->createEffectGroupByGuid(guid);
}

ZSymbol *ZResource::createSymbolByGuid(const QString &guid)
{
    return m_templates->createSymbolByGuid(guid);
}

ZStage *ZResource::createStageByGuid(const QString &guid)
{
    return m_templates->createStageByGuid(guid);
}

ZDocumentTemplate *ZResource::createDocumentTemplateByGuid(const QString &guid)
{
    return m_templates->createDocumentTemplateByGuid(guid);
}

QString ZResource::defaltBackground() const
{
    // The three defalt guids come from static functions, so they do not depend on what the library
    // has loaded.
    return ZTemplateLibrary::defaltBackground();
}

QString ZResource::defaltSwitcher() const
{
    return ZTemplateLibrary::defaltSwitcher();
}

QString ZResource::defaltShapeGroup()
{
    return ZTemplateLibrary::defaltShapeGroup();
}

ZCategorize *ZResource::templateCategory(TemplateCategory category) const
{
    return m_templates->templateCategory(category);
}

ZCategorizeItem *ZResource::findTemplate(TemplateCategory category, const QString &guid) const
{
    return m_templates->findTemplate(category, guid);
}

ZCategorizeItem *ZResource::findAnyTemplate(const QString &guid) const
{
    return m_templates->findAnyTemplate(guid);
}

QString ZResource::queryName(const QString &guid) const
{
    return m_templates->queryName(guid);
}

QString ZResource::queryIcon(const QString &guid) const
{
    return m_templates->queryIcon(guid);
}

QObject *ZResource::backgroundAll() const
{
    return m_templates->backgroundAll();
}

// --- end of templates ---

// --- Tools and panels of templates ---

ZCreator *ZResource::queryTemplateCreator(const QString &guid, const QVariant &parameter)
{
    return m_templates->queryTemplateCreator(guid, parameter);
}

ZCreator *ZResource::queryTemplateCreator(const QString &guid)
{
    return m_templates->queryTemplateCreator(guid, QVariant());
}

ZEditor *ZResource::queryTemplateEditor(ZEditable *target)
{
    return m_templates->queryTemplateEditor(target);
}

ZAttributeEditor *ZResource::queryTemplateAttributeEditor(ZEditable *target)
{
    return m_templates->queryTemplateAttributeEditor(target);
}

ZEditor *ZResource::getShapeEditor()
{
    // Start-up makes the shape editor near its end, after templates, packages, maps and fonts. On
    // a first start a listener of registerStart() is therefore too early to ask for it, while one
    // of registerComplete() is not.
    return m_templates->getShapeEditor();
}

void ZResource::unbindingEditor(ZEditable *element)
{
    m_templates->unbindingEditor(element);
}

void ZResource::unbindingAttributeEditor(ZEditable *element)
{
    m_templates->unbindingAttributeEditor(element);
}

ZCreator *ZResource::queryCreatorByNameUrl(const QUrl &url)
{
    return m_templates->queryCreatorByNameUrl(url);
}

ZEditor *ZResource::queryEditorByNameUrl(const QUrl &url)
{
    return m_templates->queryEditorByNameUrl(url);
}

ZCreatorOption *ZResource::queryCreatorOptionByNameUrl(const QUrl &url)
{
    return m_templates->queryCreatorOptionByNameUrl(url);
}

bool ZResource::registerCreatorEditor(const QUrl &url)
{
    return m_templates->registerCreatorEditor(url);
}

bool ZResource::registerCreatorEditor(ZTool *tool)
{
    return m_templates->registerCreatorEditor(tool);
}

bool ZResource::registerVisual(const QString &subCategorize, const QString &guid,
                               const QString &name, const QUrl &icon, const QUrl &define,
                               const QUrl &attributeEditor, const QUrl &creator, const QUrl &editor)
{
    // Icon, define, attribute editor, creator and editor are all QUrl, so two swapped arguments
    // still compile. The creator stands before the editor here; a background, effect or frame has
    // no creator, and its editor follows the attribute editor directly.
    return m_templates->registerVisual(subCategorize, guid, name, icon, define, attributeEditor,
                                       creator, editor);
}

bool ZResource::registerBackground(const QString &subCategorize, const QString &guid,
                                   const QString &name, const QUrl &icon, const QUrl &define,
                                   const QUrl &attributeEditor, const QUrl &editor)
{
    return m_templates->registerBackground(subCategorize, guid, name, icon, define, attributeEditor,
                                           editor);
}

bool ZResource::registerEffect(const QString &subCategorize, const QString &guid,
                               const QString &name, const QUrl &icon, const QUrl &define,
                               const QUrl &attributeEditor, const QUrl &editor)
{
    return m_templates->registerEffect(subCategorize, guid, name, icon, define, attributeEditor,
                                       editor);
}

bool ZResource::registerFrame(const QString &subCategorize, const QString &guid,
                              const QString &name, const QUrl &icon, const QUrl &define,
                              const QUrl &attributeEditor, const QUrl &editor)
{
    return m_templates->registerFrame(subCategorize, guid, name, icon, define, attributeEditor,
                                      editor);
}

bool ZResource::registerBlender(const QString &subCategorize, const QString &guid,
                                const QString &name, const QUrl &icon, const QUrl &define)
{
    // Blenders and switchers stop at the define URL: they are registered without an attribute
    // editor or an editor.
    return m_templates->registerBlender(subCategorize, guid, name, icon, define);
}

bool ZResource::registerSwitcher(const QString &subCategorize, const QString &guid,
                                 const QString &name, const QUrl &icon, const QUrl &define)
{
    return m_templates->registerSwitcher(subCategorize, guid, name, icon, define);
}

bool ZResource::registerGeometry(const QString &, const QString &, const QString &, const QUrl &,
                                 const QUrl &, const QUrl &, const QUrl &)
{
    return false;
}
// --- end of tools and panels of templates ---

// --- User packages ---

int ZResource::packageTypesFromString(const QString &text)
{
    // QMetaEnum can look the names up because PackageType is registered with Qt's meta-object
    // system; a kind added to the enum is read and written by these two methods without further
    // code.
    const QMetaEnum kinds = QMetaEnum::fromType<PackageType>();
    if (text.isEmpty())
        return PT_ALL;
    int flags = 0;
    for (const QString &word : text.split(QLatin1Char('|'))) {
        bool known = false;
        // Words are trimmed and their values joined by OR: "PT_Symbol | PT_DocumentTemplate" sets
        // the bits of both. One unknown word widens the whole answer to PT_ALL, and so does a
        // trailing bar, since the empty word after it is no key.
        const int value = kinds.keyToValue(word.trimmed().toLatin1().constData(), &known);
        if (!known)
            return PT_ALL;
        flags |= value;
    }
    return flags;
}

QString ZResource::packageTypesToString(int flags)
{
    // Tested first, so that a full set gives one word; further bits outside PT_ALL make no
    // difference.
    if ((flags & PT_ALL) == PT_ALL)
        return QStringLiteral("PT_ALL");
    const QMetaEnum kinds = QMetaEnum::fromType<PackageType>();
    QStringList words;
    for (int i = 0; i < kinds.keyCount(); ++i) {
        const int value = kinds.value(i);
        // PT_ALL shares bits with the single kinds and would otherwise be listed beside them. A
        // kind is listed when any of its bits is set, in the order of the enum, not of the text
        // the flags came from. With no bit set the text is empty, which packageTypesFromString()
        // reads as PT_ALL.
        if (value != PT_ALL && (flags & value))
            words << QString::fromLatin1(kinds.key(i));
    }
    return words.join(QLatin1Char('|'));
}

QList<ZResourcePackage *> ZResource::packageList() const
{
    return m_packages->packageList();
}

QList<QObject *> ZResource::packages() const
{
    return m_packages->packages();
}

ZResourcePackage *ZResource::findPackageByGuid(const QString &guid) const
{
    return m_packages->findPackageByGuid(guid);
}

ZResourcePackage *ZResource::findPackageByName(const QString &name) const
{
    return m_packages->findPackageByName(name);
}

QObject *ZResource::getPackageByGuid(const QString &pkGuid) const
{
    // The two get forms and findPackageByLocalGuid() run the same lookups as findPackageByGuid()
    // and findPackageByName() and differ only in returning a QObject. A null result needs no test
    // here, as the conversion to the base class keeps it null.
    return m_packages->findPackageByGuid(pkGuid);
}

QObject *ZResource::getPackageByName(const QString &pkName) const
{
    return m_packages->findPackageByName(pkName);
}

QObject *ZResource::findPackageByLocalGuid(const QString &pkGuid) const
{
    return m_packages->findPackageByGuid(pkGuid);
}

QList<QObject *> ZResource::packagesList(int pt) const
{
    return m_packages->packagesList(pt);
}

QList<QObject *> ZResource::symbolsPackages() const
{
    return m_packages->symbolsPackages();
}

QList<QObject *> ZResource::imagePackages() const
{
    return m_packages->imagePackages();
}

QList<QObject *> ZResource::textPackages() const
{
    return m_packages->textPackages();
}

QList<QObject *> ZResource::shapePackages() const
{
    return m_packages->shapePackages();
}

QList<QObject *> ZResource::canvasPenPackages() const
{
    return m_packages->canvasPenPackages();
}

QString ZResource::favoritySymbolPackageGuid() const
{
    // The guid under which start-up makes the favourite symbol package. It does so only in the
    // mobile program, so elsewhere having this guid does not mean that the package exists.
    return ZResourcePackages::favoritySymbolPackageGuid();
}

QObject *ZResource::favorityDocumentPackage() const
{
    return m_packages->favorityDocumentPackage();
}

QObject *ZResource::favoritySymbolPackage() const
{
    return m_packages->favoritySymbolPackage();
}

bool ZResource::writePackagesIndex(const QList<ZResourcePackage *> &packages, const QDir &folder)
{
    // Runs without an instance, like the searches by name and guid below: the index is written
    // from the list and folder given, not from this library's own packages.
    return ZResourcePackages::writePackagesIndex(packages, folder);
}

QString ZResource::packagesFolder() const
{
    return m_packages->packagesFolder();
}

ZCategorize *ZResource::findCategorizeByName(const QList<ZCategorize *> &list, const QString &name)
{
    return ZResourcePackages::findCategorizeByName(list, name);
}

ZCategorize *ZResource::findCategorizeByGuid(const QList<ZCategorize *> &list, const QString &guid)
{
    return ZResourcePackages::findCategorizeByGuid(list, guid);
}

QList<QPair<QString, bool>> ZResource::readCategorizeOrder(const QDir &folder)
{
    return ZResourcePackages::readCategorizeOrder(folder);
}

void ZResource::loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list)
{
    m_packages->loadCategorizeFolderList(folder, list);
}

QList<QObject *> ZResource::stageCategorize() const
{
    return m_packages->stageCategorize();
}

QList<QObject *> ZResource::documentTemplateCategorize() const
{
    return m_packages->documentTemplateCategorize();
}

QList<QObject *> ZResource::documentTemplateCategorizeWithoutFavority() const
{
    return m_packages->documentTemplateCategorizeWithoutFavority();
}

QList<QObject *> ZResource::documentTemplatePackageWithoutFavority() const
{
    return m_packages->documentTemplatePackageWithoutFavority();
}

QList<QObject *> ZResource::backgroundCategorize() const
{
    return m_packages->backgroundCategorize();
}

QList<QObject *> ZResource::effectCategorize() const
{
    return m_packages->effectCategorize();
}

QList<QObject *> ZResource::shapeCategorize() const
{
    return m_packages->shapeCategorize();
}

QList<QObject *> ZResource::shapeStyleCategorize() const
{
    return m_packages->shapeStyleCategorize();
}

QList<QObject *> ZResource::symbolCategorizes() const
{
    return m_packages->symbolCategorizes();
}

QList<QObject *> ZResource::symbolCategorizesWidthoutFavority() const
{
    return m_packages->symbolCategorizesWidthoutFavority();
}

QList<QObject *> ZResource::maskFrameCategorize() const
{
    return m_packages->maskFrameCategorize();
}

QList<QObject *> ZResource::photoFrameCategorize() const
{
    return m_packages->photoFrameCategorize();
}

QList<QObject *> ZResource::mapChartCategorize() const
{
    return m_packages->mapChartCategorize();
}

QList<QObject *> ZResource::brushStyleCategorize() const
{
    return m_packages->brushStyleCategorize();
}

QList<QObject *> ZResource::brushShapeCategorize() const
{
    return m_packages->brushShapeCategorize();
}

QObject *ZResource::currentDocumentTemplateStageSubCategorize() const
{
    return m_packages->currentDocumentTemplateStageSubCategorize();
}

QStringList ZResource::documentTemplateStageGuids() const
{
    QStringList guids;
    // The sub-category comes back as a plain QObject, and qobject_cast gives null both for a null
    // pointer and for another type, so either case ends in an empty list. The guids keep the order
    // of itemList().
    if (auto *sub = qobject_cast<ZSubCategorize *>(currentDocumentTemplateStageSubCategorize())) {
        for (const ZAbstractCategorizeItem *item : sub->itemList())
            guids << item->guid();
    }
    return guids;
}

ZAbstractCategorizeItem *ZResource::findItemInCategorize(ZCategorize *category, const QString &guid,
                                                         ZSubCategorize **sub)
{
    return ZResourcePackages::findItemInCategorize(category, guid, sub);
}

ZAbstractCategorizeItem *ZResource::findItemInCategorizeList(const QList<QObject *> &categories,
                                                             const QString &guid,
                                                             ZCategorize **category,
                                                             ZSubCategorize **sub)
{
    return ZResourcePackages::findItemInCategorizeList(categories, guid, category, sub);
}

bool ZResource::modifyItemName(const QString &guid, const QString &name)
{
    return m_packages->modifyItemName(guid, name);
}

bool ZResource::moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to)
{
    return m_packages->moveCategorizeItemPos(subCate, from, to);
}

bool ZResource::removeCategorizeItem(QObject *cateObj, const QString &guid)
{
    return m_packages->removeCategorizeItem(cateObj, guid);
}

bool ZResource::modifyPackageName(QObject *pack, const QString &name)
{
    return m_packages->modifyPackageName(pack, name);
}

bool ZResource::modifyPackageIcon(QObject *pack, const QUrl &url)
{
    return m_packages->modifyPackageIcon(pack, url);
}

bool ZResource::modifyPackageVisible(QObject *pack, bool v)
{
    return m_packages->modifyPackageVisible(pack, v);
}

bool ZResource::movePackagePos(int from, int to)
{
    return m_packages->movePackagePos(from, to);
}

bool ZResource::movePackagePos(QObject *from, QObject *to)
{
    return m_packages->movePackagePos(from, to);
}

QObject *ZResource::addNewPackage(ZResource::PackageType pt)
{
    return m_packages->addNewPackage(pt);
}

bool ZResource::removePackageByGuid(const QString &pkGuid)
{
    return m_packages->removePackageByGuid(pkGuid);
}

QObject *ZResource::importPackage(const QUrl &url, const QUrl &previewUrl)
{
    return m_packages->importPackage(url, previewUrl);
}

QObject *ZResource::importPackage(const QUrl &url)
{
    // An empty URL stands for no preview; otherwise this is the same import as the form with two
    // arguments.
    return m_packages->importPackage(url, QUrl());
}

bool ZResource::exportPackage(const QUrl &url, const QString &pkGuid)
{
    return m_packages->exportPackage(url, pkGuid);
}
// --- end of user packages ---

// --- Default brushes and pictures ---

QVariant ZResource::defaultPicture()
{
    return m_defaults->defaultPicture();
}

QVariant ZResource::defaultBrush()
{
    return m_defaults->defaultBrush();
}

bool ZResource::saveToDefaultBrush(const QString &path)
{
    return m_defaults->saveToDefaultBrush(path);
}

// --- end of default brushes and pictures ---

// --- Maps, page sizes and tables ---

QVariantList ZResource::findMapResource(const QString &str) const
{
    return m_maps->findMapResource(str);
}

QList<QUrl> ZResource::findMapResource(const QList<QString> &keys, bool exact) const
{
    return m_maps->findMapResource(keys, exact);
}

QVariantList ZResource::documentSizeTemplate() const
{
    // Served from a list kept after the first successful read, which shut-down does not clear, so
    // a changed preset file shows only in a new library object.
    return m_maps->documentSizeTemplate();
}

QVariantMap ZResource::importTableFile(const QUrl &fileUrl)
{
    // Needs no initialize(): the table is read from the URL alone, without roots or index.
    return ZMapIndex::importTableFile(fileUrl);
}
// --- end of maps, page sizes and tables ---

// --- Fonts ---

QVariantList ZResource::fontFamilies()
{
    return m_fonts->fontFamilies();
}

bool ZResource::hasFontFamily(const QString &family) const
{
    return m_fonts->hasFontFamily(family);
}

QSet<QString> ZResource::customFontFamilies() const
{
    return m_fonts->customFontFamilies();
}
// --- end of fonts ---

// --- Used shape styles ---

bool ZResource::collectUsedShapeStyle(ZSymbolVisual *shape)
{
    // The used styles follow the open document: closing it resets them, and uninitialize() deletes
    // them. Do not keep a ZShapeStyleTemplate from the queries below across either.
    return m_usedStyles->collectUsedShapeStyle(shape);
}

ZShapeStyleTemplate *ZResource::findSameShapeStyle(ZStyleShape *shape) const
{
    return m_usedStyles->findSameShapeStyle(shape);
}

ZShapeStyleTemplate *ZResource::usedShapeStyleOf(const ZStyleShape *shape) const
{
    return m_usedStyles->usedShapeStyleOf(shape);
}

int ZResource::usedShapeStyleCount(const ZShapeStyleTemplate *style) const
{
    return m_usedStyles->usedShapeStyleCount(style);
}
// --- end of used shape styles ---

// --- Collecting ---

bool ZResource::collectDocumentAsTemplate(const QString &name, const QString &pkGuid)
{
    // What a collect call changes is told by the collecting service's signals, relayed in the
    // constructor, so these forwarding methods emit nothing themselves.
    return m_collect->collectDocumentAsTemplate(name, pkGuid);
}

bool ZResource::collectBackground(ZBackground *bg, const QString &name, const QString &pkGuid)
{
    return m_collect->collectBackground(bg, name, pkGuid);
}

bool ZResource::collectSymbol(ZSymbol *sym, const QString &name, const QString &pkGuid,
                              const QString &subGuid)
{
    return m_collect->collectSymbol(sym, name, pkGuid, subGuid);
}

bool ZResource::collectShape(ZSymbolVisual *shape, const QString &name, const QString &pkGuid)
{
    return m_collect->collectShape(shape, name, pkGuid);
}

bool ZResource::collectShapeStyle(ZSymbolVisual *shape, const QString &name, const QString &pkGuid)
{
    return m_collect->collectShapeStyle(shape, name, pkGuid);
}

bool ZResource::collectEffectGroup(ZSymbolEffectGroup *effectGroup, const QString &name,
                                   const QString &pkGuid)
{
    return m_collect->collectEffectGroup(effectGroup, name, pkGuid);
}

bool ZResource::collectMaskFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    return m_collect->collectMaskFrame(sym, name, pkGuid);
}

bool ZResource::collectPhotoFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    return m_collect->collectPhotoFrame(sym, name, pkGuid);
}

bool ZResource::collectFrame(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    return m_collect->collectFrame(sym, name, pkGuid);
}

bool ZResource::collectMapChart(ZSymbol *sym, const QString &name, const QString &pkGuid)
{
    return m_collect->collectMapChart(sym, name, pkGuid);
}

bool ZResource::collectBrushStyle(const QString &name, const QString &pkGuid)
{
    // Takes no brush, since it is the canvas editor's current one that is collected, reached
    // through the installed ZPaintingTools. Where none are installed there is nothing to collect.
    return m_collect->collectBrushStyle(name, pkGuid);
}

bool ZResource::collectBrushShape(const QString &icon, const QString &pkGuid)
{
    return m_collect->collectBrushShape(icon, pkGuid);
}

bool ZResource::collectBrushShape(ZSymbolVisual *shape, const QString &name, const QString &pkGuid)
{
    return m_collect->collectBrushShape(shape, name, pkGuid);
}

ZFavorite *ZResource::saveFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                       const QString &name, const QString &iconCopyFolder,
                                       bool grab, double size)
{
    return m_collect->saveFavoriteItem(subCate, object, type, name, iconCopyFolder, grab, size);
}

void ZResource::onFavoriteIconGrabbed(void *object, QVariant &argument)
{
    // object comes as a void pointer, so its type is lost on the way and the collecting service
    // must know what to cast it to. argument is a non-const reference, which lets that service
    // change the caller's value.
    m_collect->onFavoriteIconGrabbed(object, argument);
}
// --- end of collecting ---
