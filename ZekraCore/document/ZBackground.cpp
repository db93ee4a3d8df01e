/*
 * Ties a background item to the page it lies on, found through its parent item, and to the
 * installed template library, which supplies the template's name and further instances.
 */
#include "document/ZBackground.h"

#include "document/ZPage.h"
#include "document/ZTemplateSource.h"
#include "runtime/Globals.h"

ZBackground::ZBackground(QQuickItem *parent) : ZEditable(parent) { }

ZBackground::~ZBackground() = default;

ZPage *ZBackground::page() const
{
    return qobject_cast<ZPage *>(parentItem());
}

QString ZBackground::templateName() const
{
    const QString guid = guidTemplate();
    ZTemplateSource *library = ZTemplateSource::installed();
    // Without a library the name is empty too, even when a GUID is set.
    if (guid.isEmpty() || !library)
        return QString();
    return library->queryName(guid);
}

ZGrabObject *ZBackground::createCompatibleInstance() const
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->createBackgroundByGuid(guidTemplate(), QVariant()) : nullptr;
}

QString ZBackground::name() const
{
    return QStringLiteral("BACKGROUND");
}
