#pragma once

#include "document/ZBackground.h"
#include "resource/ZTemplateInfo.h"
#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>

class ZBlender;
class ZGrabObject;
class ZEditable;
class ZEditor;
class ZAttributeEditor;

// The resource library: system templates and user packages on disk. QML singleton "Resource".
//
// The system templates are read at initialize() from the category folders
// "systemLibrary/Template/Visual", "Background", "Effect", "Frame" and "Blender" under the
// template folder: each holds an "index.json" that lists the templates by GUID in its
// sub-categories, and one folder per template (ZTemplateInfo). Only listed templates are
// loaded; a template folder or QML file that leaves the template folder is not used.
class ZEKRACORE_EXPORT ZResource : public QObject
{
    Q_OBJECT
public:
    explicit ZResource(QObject *parent = nullptr);
    ~ZResource() override;

    // Points the library at its template and resource folders and reads the system
    // templates. False when already initialised or when either URL is not a local file.
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl);
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }

    // The name (icon) of the template with that GUID, searched through the visual,
    // background, effect, frame and page-transition templates in this order; the empty text
    // ("qrc:/images/PageIcon.png") when there is none.
    Q_INVOKABLE QString queryName(const QString &guid) const;
    Q_INVOKABLE QString queryIcon(const QString &guid) const;
    // True when family is exactly (case-sensitive) one of the font database's families; the
    // family list is read on the first call and kept.
    Q_INVOKABLE bool hasFontFamily(const QString &family) const;

    // Elements made from the template with that GUID (GUIDs compared exactly) through the
    // engine's QML loader: a ZSymbolVisual (ZSymbolEffect, ZSymbolFrame, ZBackground) from a
    // template of its kind in its category. A valid args is handed to the element's
    // setArgs() first; then the element gets the template GUID. Null when no such template
    // exists, its QML does not load, or it makes an object of another class (which is
    // destroyed). The element belongs to the engine object until the caller takes it over.
    // Saved items are recreated through these.
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args);
    ZBackground *createBackgroundByGuid(const QString &guid, const QVariant &args);
    // The blender of the blender template with that GUID; null as above.
    ZBlender *createBlenderByGuid(const QString &guid);

    // The GUID of the background template that every new stage gets.
    QString defaltBackground() const;
    // The GUID of the built-in page switcher that every new stage gets.
    QString defaltSwitcher() const;

    // The template with that GUID in one category, or null. The pointer is valid until the
    // library is uninitialised.
    enum TemplateCategory {
        VisualTemplates,
        BackgroundTemplates,
        EffectTemplates,
        FrameTemplates,
        BlenderTemplates,
        TemplateCategoryCount
    };
    const ZTemplateInfo *findTemplate(TemplateCategory category, const QString &guid) const;
    // The template with that GUID in the first category that holds it, or null.
    const ZTemplateInfo *findAnyTemplate(const QString &guid) const;

    // --- Editors and attribute panels of templates ---
    // The on-page editor / attribute panel that the template of element names, re-targeted
    // to element; null when the template names none. (Templates naming them are not read yet.)
    ZEditor *queryTemplateEditor(ZEditable *element);
    ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *element);
    // Clears the target of every cached editor / panel that points at element; the element
    // calls these while it is destroyed.
    void unbindingEditor(ZEditable *element);
    void unbindingAttributeEditor(ZEditable *element);
    // --- end of editors and attribute panels ---

private:
    void loadSystemTemplates();
    ZGrabObject *createFromTemplate(TemplateCategory category, ZTemplateInfo::ZTemplateType type,
                                    const char *className, const QString &guid,
                                    const QVariant &args);
    bool isLibraryQml(const QUrl &url) const;

    bool m_initialized = false;
    QVector<ZTemplateInfo> m_templates[TemplateCategoryCount];
    QString m_templatePath;
    QString m_resourcePath;
    mutable QSet<QString> m_fontFamilies;
};
