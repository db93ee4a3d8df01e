// The library's side of the tools that templates name: creators, creator option panels,
// on-page editors and attribute panels, cached one object per URL and bound to the element
// being edited; the icon and name of a template; templates registered at run time.
#include "resource/ZResource.h"

#include "document/ZAttributeEditor.h"
#include "document/ZEditable.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZLibraryPaths.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "view/ZTool.h"
#include "visuals/ShapeEditor/ZMobileShapeEditor.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ZShape.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSignalBlocker>

namespace {

const QString kShapeEditorName = QStringLiteral("ShapeEditor");

// The name under which a tool made in code is kept.
QString toolName(const ZTool *tool)
{
    return tool->name();
}

void destroyToolObject(QObject *object)
{
    if (!object)
        return;
    if (zekraValid())
        zekra().destoryQmlObject(object);
    else
        delete object;
}

// Hands object to the cache: owned by C++ (QML reads it), and dropped from the cache should
// anyone else delete it, so the cache never holds a dangling pointer.
template <typename T>
void keepInCache(ZResource *library, QMap<QUrl, T *> &cache, const QUrl &key, T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    cache.insert(key, object);
    QObject::connect(object, &QObject::destroyed, library, [&cache, object]() {
        for (auto it = cache.begin(); it != cache.end();) {
            if (it.value() == object)
                it = cache.erase(it);
            else
                ++it;
        }
    });
}

// The template whose tools serve an element with that template GUID: the built-in shape
// group, else the first visual, background, effect or frame template with the GUID.
ZTemplate *toolTemplate(const ZResource &library, const QString &guid)
{
    if (guid == ZResource::defaltShapeGroup())
        return library.shapeGroupTemplate();
    const QList<QObject *> categories = { library.visualTemplates(), library.backgroundTemplates(),
                                          library.effectTemplates(), library.frameTemplates() };
    return qobject_cast<ZTemplate *>(ZResource::findItemInCategorizeList(categories, guid));
}

// Sets the template GUID of a tool and always tells its listeners.
void setEditorTemplate(ZEditor *editor, const QString &guid)
{
    if (editor->guidTemplate() == guid)
        emit editor->guidTemplateChanged();
    else
        editor->setGuidTemplate(guid);
}

// Appends item to the sub-category named subName of category, made when there is none.
bool appendRegistered(ZCategorize *category, const QString &subName, ZAbstractCategorizeItem *item)
{
    ZSubCategorize *sub = category->querySubCategorize(subName);
    if (!sub) {
        sub = new ZSubCategorize(category);
        sub->setName(subName);
    }
    if (sub->appendItem(item))
        return true;
    delete item;
    return false;
}

bool isRegistered(ZCategorize *category, const QString &guid)
{
    return !category || ZResource::findItemInCategorize(category, guid);
}

} // namespace

// --- Icons and names of templates ---

QString ZResource::queryName(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->name() : QString();
}

QString ZResource::queryIcon(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->icon().toString() : QStringLiteral("qrc:/images/PageIcon.png");
}
// --- end of icons and names of templates ---

// --- Tool objects by URL ---

// Tool QML is template QML: it runs only from the template root or the program's
// resources. A relative URL is a tool name, and a missing file names no tool; neither makes
// anything.
QObject *ZResource::createToolObject(const QUrl &url)
{
    if (!zekraValid() || !url.isValid() || url.isRelative())
        return nullptr;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return nullptr;
    if (!isLibraryQml(url)) {
        qWarning() << "the tool" << url << "is not a file of the library";
        return nullptr;
    }
    return zekra().createQmlObjectByUrl(url);
}

ZCreator *ZResource::queryCreatorByNameUrl(const QUrl &url)
{
    // Creators and editors share the cache: an editor found here is no answer.
    const auto cached = m_creatorEditors.constFind(url);
    if (cached != m_creatorEditors.constEnd())
        return qobject_cast<ZCreator *>(cached.value());
    if (url.isValid()) {
        QObject *object = createToolObject(url);
        auto *creator = qobject_cast<ZCreator *>(object);
        if (!creator) {
            destroyToolObject(object);
            return nullptr;
        }
        keepInCache(this, m_creatorEditors, url, static_cast<ZTool *>(creator));
        return creator;
    }
    // An empty URL names no tool; it must not find a tool whose name is empty.
    const QString name = url.toString();
    if (name.isEmpty())
        return nullptr;
    for (ZTool *tool : qAsConst(m_creatorEditors)) {
        if (toolName(tool) == name)
            return qobject_cast<ZCreator *>(tool);
    }
    return nullptr;
}

ZEditor *ZResource::queryEditorByNameUrl(const QUrl &url)
{
    const auto cached = m_creatorEditors.constFind(url);
    if (cached != m_creatorEditors.constEnd())
        return qobject_cast<ZEditor *>(cached.value());
    if (url.isValid() && zekraValid() && zekra().urlEnable(url)) {
        QObject *object = createToolObject(url);
        auto *editor = qobject_cast<ZEditor *>(object);
        if (!editor) {
            destroyToolObject(object);
            return nullptr;
        }
        keepInCache(this, m_creatorEditors, url, static_cast<ZTool *>(editor));
        return editor;
    }
    const QString name = url.toString();
    if (name.isEmpty())
        return nullptr;
    for (ZTool *tool : qAsConst(m_creatorEditors)) {
        if (toolName(tool) == name)
            return qobject_cast<ZEditor *>(tool);
    }
    return nullptr;
}

ZCreatorOption *ZResource::queryCreatorOptionByNameUrl(const QUrl &url)
{
    if (ZCreatorOption *option = m_creatorOptions.value(url))
        return option;
    if (!url.isValid())
        return nullptr;
    QObject *object = createToolObject(url);
    auto *option = qobject_cast<ZCreatorOption *>(object);
    if (!option) {
        destroyToolObject(object);
        return nullptr;
    }
    keepInCache(this, m_creatorOptions, url, option);
    return option;
}

bool ZResource::registerCreatorEditor(const QUrl &url)
{
    // Equal texts give equal keys.
    const QUrl key(url.toString());
    if (m_creatorEditors.contains(key))
        return true;
    QObject *object = createToolObject(url);
    auto *tool = qobject_cast<ZTool *>(object);
    if (!qobject_cast<ZCreator *>(object) && !qobject_cast<ZEditor *>(object)) {
        destroyToolObject(object);
        return false;
    }
    keepInCache(this, m_creatorEditors, key, tool);
    return true;
}

bool ZResource::registerCreatorEditor(ZTool *tool)
{
    if (!qobject_cast<ZCreator *>(tool) && !qobject_cast<ZEditor *>(tool))
        return false;
    const QUrl key(toolName(tool));
    if (m_creatorEditors.contains(key))
        return false;
    keepInCache(this, m_creatorEditors, key, tool);
    return true;
}

void ZResource::createShapeEditor()
{
    ZEditor *editor = nullptr;
    if (zekraValid() && zekra().isMobile())
        editor = new ZMobileShapeEditor;
    else
        editor = new ZShapeEditor;
    if (!registerCreatorEditor(editor))
        delete editor;
}
// --- end of tool objects by URL ---

// --- Tools bound to templates and elements ---

ZCreator *ZResource::queryTemplateCreator(const QString &guid, const QVariant &parameter)
{
    const auto *tpl = qobject_cast<ZTemplate *>(findItemInCategorize(m_visualTemplates, guid));
    if (!tpl)
        return nullptr;
    ZCreator *creator = queryCreatorByNameUrl(tpl->creator());
    if (!creator)
        return nullptr;
    // The listeners hear of the new template once the parameter is in place too.
    creator->setGuidTemplate(guid);
    creator->setParameter(parameter.isValid() ? parameter : tpl->creatorParameter());
    emit creator->guidTemplateChanged();
    return creator;
}

ZCreator *ZResource::queryTemplateCreator(const QString &guid)
{
    return queryTemplateCreator(guid, QVariant());
}

ZEditor *ZResource::queryTemplateEditor(ZEditable *target)
{
    if (!target)
        return nullptr;
    const ZTemplate *tpl = toolTemplate(*this, target->guidTemplate());
    if (!tpl)
        return nullptr;
    ZEditor *editor = queryEditorByNameUrl(tpl->editor());
    if (!editor)
        return nullptr;
    setEditorTemplate(editor, target->guidTemplate());
    editor->setTarget(target);
    return editor;
}

ZAttributeEditor *ZResource::queryTemplateAttributeEditor(ZEditable *target)
{
    if (!target)
        return nullptr;
    for (ZAttributeEditor *panel : qAsConst(m_attributeEditors)) {
        if (panel->target() == target) {
            panel->setGuidTemplate(target->guidTemplate());
            panel->setTarget(target);
            return panel;
        }
    }

    QUrl key;
    if (const ZTemplate *tpl = toolTemplate(*this, target->guidTemplate())) {
        key = tpl->attributeEditor();
    } else {
        // Pages without template share the library's page panel; nothing else has one.
        if (!qobject_cast<ZPage *>(target) || m_templatePath.isEmpty())
            return nullptr;
        QDir().mkpath(m_templatePath);
        key = QUrl::fromLocalFile(QDir(m_templatePath).absolutePath() + QLatin1Char('/') +
                                  ZLibraryPaths::Common + QLatin1Char('/') +
                                  ZLibraryPaths::PageAttributeEditor);
    }

    QObject *object = m_attributeEditors.value(key);
    if (!object)
        object = createToolObject(key);
    if (!object)
        return nullptr;
    auto *panel = qobject_cast<ZAttributeEditor *>(object);
    if (!panel) {
        destroyToolObject(object);
        return nullptr;
    }
    // The panel accepts only elements of its own template.
    panel->setGuidTemplate(target->guidTemplate());
    panel->setTarget(target);
    if (!m_attributeEditors.contains(key))
        keepInCache(this, m_attributeEditors, key, panel);
    return panel;
}

ZEditor *ZResource::getShapeEditor()
{
    ZEditor *editor = queryEditorByNameUrl(QUrl(kShapeEditorName));
    if (!editor || !g_designer)
        return nullptr;
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    if (selection.isEmpty())
        return nullptr;
    auto *shape = qobject_cast<ZShape *>(selection.first()->visual());
    if (!shape)
        return nullptr;
    setEditorTemplate(editor, shape->guidTemplate());
    editor->setTarget(shape);
    return editor;
}

void ZResource::unbindingEditor(ZEditable *element)
{
    const QList<ZTool *> tools = m_creatorEditors.values();
    for (ZTool *tool : tools) {
        auto *editor = qobject_cast<ZEditor *>(tool);
        if (editor && editor->target() == element)
            editor->setTarget(nullptr);
    }
}

void ZResource::unbindingAttributeEditor(ZEditable *element)
{
    const QList<ZAttributeEditor *> panels = m_attributeEditors.values();
    for (ZAttributeEditor *panel : panels) {
        if (panel->target() == element)
            panel->setTarget(nullptr);
    }
}
// --- end of tools bound to templates and elements ---

// --- Templates registered at run time ---

bool ZResource::registerVisual(const QString &subCategorize, const QString &guid,
                               const QString &name, const QUrl &icon, const QUrl &define,
                               const QUrl &attributeEditor, const QUrl &creator, const QUrl &editor)
{
    if (isRegistered(m_visualTemplates, guid))
        return false;
    return appendRegistered(m_visualTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_VISUAL, guid, name, icon, define, editor,
                                          attributeEditor, creator, QUrl()));
}

bool ZResource::registerBackground(const QString &subCategorize, const QString &guid,
                                   const QString &name, const QUrl &icon, const QUrl &define,
                                   const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_backgroundTemplates, guid))
        return false;
    return appendRegistered(m_backgroundTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_BACKGROUND, guid, name, icon, define,
                                          editor, attributeEditor, QUrl(), QUrl()));
}

bool ZResource::registerEffect(const QString &subCategorize, const QString &guid,
                               const QString &name, const QUrl &icon, const QUrl &define,
                               const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_effectTemplates, guid))
        return false;
    return appendRegistered(m_effectTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_EFFECT, guid, name, icon, define, editor,
                                          attributeEditor, QUrl(), QUrl()));
}

bool ZResource::registerFrame(const QString &subCategorize, const QString &guid,
                              const QString &name, const QUrl &icon, const QUrl &define,
                              const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_frameTemplates, guid))
        return false;
    return appendRegistered(m_frameTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_FRAME, guid, name, icon, define, editor,
                                          attributeEditor, QUrl(), QUrl()));
}

bool ZResource::registerBlender(const QString &subCategorize, const QString &guid,
                                const QString &name, const QUrl &icon, const QUrl &define)
{
    if (isRegistered(m_blenderTemplates, guid))
        return false;
    return appendRegistered(m_blenderTemplates, subCategorize,
                            new ZBlenderTemplate(guid, name, icon, define));
}

bool ZResource::registerSwitcher(const QString &subCategorize, const QString &guid,
                                 const QString &name, const QUrl &icon, const QUrl &define)
{
    if (isRegistered(m_switcherTemplates, guid))
        return false;
    return appendRegistered(m_switcherTemplates, subCategorize,
                            new ZSwitcherTemplate(guid, name, icon, define));
}

bool ZResource::registerGeometry(const QString &, const QString &, const QString &, const QUrl &,
                                 const QUrl &, const QUrl &, const QUrl &)
{
    return false;
}
// --- end of templates registered at run time ---

// --- Closing the document ---

void ZResource::onClosingDocument()
{
    freeDocumentResource();
}

// The creators and editors stay: they live as long as the library.
void ZResource::freeDocumentResource()
{
    // The panels go without telling their listeners: they are deleted at once.
    const QList<ZAttributeEditor *> panels = m_attributeEditors.values();
    m_attributeEditors.clear();
    for (ZAttributeEditor *panel : panels) {
        {
            const QSignalBlocker quiet(panel);
            panel->setTarget(nullptr);
        }
        delete panel;
    }

    // The counts point at the templates about to be deleted and at the document's shapes.
    clearUsedShapeStyles();
    if (m_usedShapeStyleCategorize) {
        delete m_usedShapeStyleCategorize;
        m_usedShapeStyleCategorize = new ZSubCategorize(nullptr);
        m_usedShapeStyleCategorize->setParent(this);
        m_usedShapeStyleCategorize->setName(QStringLiteral("used"));
        emit resourceChanged();
    }

    const QList<ZCreatorOption *> options = m_creatorOptions.values();
    m_creatorOptions.clear();
    for (ZCreatorOption *option : options)
        destroyToolObject(option);
}
// --- end of closing the document ---
