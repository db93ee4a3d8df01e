#pragma once

#include "runtime/ZekraCoreExport.h"

class QObject;

// What the runtime asks of the open document: the document as a QObject (its properties, and
// its change signals such as "dpiChanged()") and its resolution. Start-up installs the
// implementation; the runtime asks only while the core is valid (zekraValid()) and, with
// nothing installed, answers as without a core.
class ZEKRACORE_EXPORT ZDocumentHost
{
public:
    // The installed host, or null.
    static ZDocumentHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZDocumentHost *host);

    virtual QObject *documentObject() const = 0;
    // The document's resolution in dots per inch.
    virtual double dpi() const = 0;

protected:
    ZDocumentHost() = default;
    // Never deleted through the interface.
    ~ZDocumentHost() = default;
};
