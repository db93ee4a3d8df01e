#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ZAttributeEditor;
class ZBackground;
class ZBlender;
class ZDocumentTemplate;
class ZEditable;
class ZEditor;
class ZGrabObject;
class ZStage;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolVisual;

// What the document model and the rooms up to editing ask of the resource library: the names
// and icons of templates, new elements, stages and documents made from a template by GUID,
// the stages of the current document template, the editors a template
// gives an element, the library's roots, and the keeping of used shape styles. The resource
// library implements it and start-up installs it while the library exists, so these rooms
// reach the library without depending on it.
class ZEKRACORE_EXPORT ZTemplateSource
{
public:
    // The installed library; null before start-up made it and after shutdown removed it.
    static ZTemplateSource *installed();
    // The installed library, which must exist: a missing one ends the program (the check stays
    // in release builds, as the core's other accessors do).
    static ZTemplateSource &current();
    // Installs source (null removes the installed one).
    static void install(ZTemplateSource *source);
    // A symbol visual made by the installed library from the template of that GUID; null
    // without a library or when the template makes no symbol visual (whatever else it made is
    // deleted).
    static ZSymbolVisual *createSymbolVisual(const QString &guid, const QVariant &args);

    // The name and the icon of a template, empty when the GUID is unknown.
    virtual QString queryName(const QString &guid) const = 0;
    virtual QString queryIcon(const QString &guid) const = 0;

    // A new element made from the template of that GUID, or null when there is none.
    virtual ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args) = 0;
    virtual ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args) = 0;
    virtual ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args) = 0;
    virtual ZBackground *createBackgroundByGuid(const QString &guid, const QVariant &args) = 0;
    virtual ZBlender *createBlenderByGuid(const QString &guid) = 0;
    virtual ZSymbol *createSymbolByGuid(const QString &guid) = 0;
    virtual ZDocumentTemplate *createDocumentTemplateByGuid(const QString &guid) = 0;
    virtual ZStage *createStageByGuid(const QString &guid) = 0;
    virtual ZSymbolEffectGroup *createEffectGroupByGuid(const QString &guid) = 0;
    // The GUIDs of the stages the current document template lists, its main stage first;
    // empty when it lists none.
    virtual QStringList documentTemplateStageGuids() const = 0;

    // The editors the element's template gives it, and their release when the element goes.
    virtual ZEditor *queryTemplateEditor(ZEditable *target) = 0;
    virtual ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *target) = 0;
    virtual void unbindingEditor(ZEditable *element) = 0;
    virtual void unbindingAttributeEditor(ZEditable *element) = 0;

    // The library's roots as local paths: templates, the user's resources, the shipped ones.
    virtual QString templatePath() const = 0;
    virtual QString resourcePath() const = 0;
    virtual QString shippedResourcePath() const = 0;

    // Keeps the shape style of shape among the used ones; false when nothing was kept.
    virtual bool collectUsedShapeStyle(ZSymbolVisual *shape) = 0;

    // The GUIDs of the page switcher and of the background that a new stage takes.
    virtual QString defaltSwitcher() const = 0;
    virtual QString defaltBackground() const = 0;

protected:
    ZTemplateSource() = default;
    // Never deleted through the interface.
    ~ZTemplateSource() = default;
};
