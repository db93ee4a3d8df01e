#include "document/ZTemplateSource.h"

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
