#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>

#include <functional>

class QObject;

// What the runtime asks of the open document: the document as a QObject (its properties), its
// resolution and a call on each change of it, to open the document named at
// start-up, and to take over the objects QML creates for the core. Start-up installs the
// implementation, which stays installed; the runtime asks for the document only while the core
// is valid (zekraValid()) and, with nothing installed, answers as without a core.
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
    // Calls slot, while context lives, whenever the document's resolution changes.
    virtual QMetaObject::Connection connectDpiChanged(QObject *context,
                                                      std::function<void()> slot) const = 0;
    // Opens the document named at start-up, now that the main window stands; the document
    // refuses to open the same document twice.
    virtual void openStartupDocument() = 0;
    // Takes over an object that QML created for the core: an editable item becomes the owner
    // of the page arguments its attribute object holds.
    virtual void adoptCreatedObject(QObject *object) = 0;

protected:
    ZDocumentHost() = default;
    // Never deleted through the interface.
    ~ZDocumentHost() = default;
};
