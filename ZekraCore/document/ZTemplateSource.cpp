/*
 * Keeps a process-wide pointer to the resource library, which it does not own, and makes symbol
 * visuals through it.
 */
#include "document/ZTemplateSource.h"

#include "document/ZSymbolVisual.h"

#include <QtGlobal>

namespace {

ZTemplateSource *g_templateSource = nullptr;

} // namespace

ZTemplateSource *ZTemplateSource::installed()
{
    return g_templateSource;
}

ZTemplateSource &ZTemplateSource::current()
{
    if (!g_templateSource)
        qFatal("%s", "ZTemplateSource::installed()!=NULL");
    return *g_templateSource;
}

void ZTemplateSource::install(ZTemplateSource *source)
{
    g_templateSource = source;
}

ZSymbolVisual *ZTemplateSource::createSymbolVisual(const QString &guid, const QVariant &args)
{
    if (!g_templateSource)
        return nullptr;
    ZGrabObject *made = g_templateSource->createVisualByGuid(guid, args);
    auto *visual = qobject_cast<ZSymbolVisual *>(made);
    // The cast gives null for an element of another class, so that element is deleted through
    // made, the last pointer to it here.
    if (!visual)
        delete made;
    return visual;
}
