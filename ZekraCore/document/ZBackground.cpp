#include "document/ZBackground.h"

#include "document/ZPage.h"
#include "resource/ZResource.h"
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
    if (guid.isEmpty() || !g_resource)
        return QString();
    return g_resource->queryName(guid);
}

ZGrabObject *ZBackground::createCompatibleInstance() const
{
    return g_resource ? g_resource->createBackgroundByGuid(guidTemplate(), QVariant()) : nullptr;
}

QString ZBackground::name() const
{
    return QStringLiteral("BACKGROUND");
}
