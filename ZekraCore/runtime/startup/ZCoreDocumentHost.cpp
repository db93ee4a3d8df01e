/*
 * Serves the core's open document and its dpi, asking document() afresh on each call and storing
 * nothing.
 */
#include "runtime/startup/ZCoreDocumentHost.h"

#include "document/ZDocument.h"
#include "runtime/ZekraCore.h"

ZCoreDocumentHost &ZCoreDocumentHost::instance()
{
    static ZCoreDocumentHost host;
    return host;
}

QObject *ZCoreDocumentHost::documentObject() const
{
    return &document();
}

double ZCoreDocumentHost::dpi() const
{
    return document().dpi();
}
