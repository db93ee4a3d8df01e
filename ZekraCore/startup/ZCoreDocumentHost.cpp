/*
 * Forwards the runtime's document requests to document(), looked up on each call, which stops the
 * process when no document exists.
 */
#include "startup/ZCoreDocumentHost.h"

#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/arguments/ZArgument.h"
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

// The connection ends by itself when context or the document is destroyed.
QMetaObject::Connection ZCoreDocumentHost::connectDpiChanged(QObject *context,
                                                             std::function<void()> slot) const
{
    return QObject::connect(&document(), &ZDocument::dpiChanged, context, std::move(slot));
}

void ZCoreDocumentHost::openStartupDocument()
{
    document().delayOpen();
}

// Only a ZEditable becomes an arguments edit root; other objects, and null, are ignored.
void ZCoreDocumentHost::adoptCreatedObject(QObject *object)
{
    if (auto *editable = qobject_cast<ZEditable *>(object))
        setArgumentsEditRoot(editable);
}
