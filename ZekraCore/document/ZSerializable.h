#pragma once

#include "document/ZNamable.h"
#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QSet>
#include <QUrl>

// The base of persistent objects that are not scene items (geometries, page arguments, the
// effect group of a symbol, the canvas pen): a named QObject that saves itself with the files
// it uses and clones itself through its JSON form.
//
// An object created without a parent belongs to the engine object until an owner takes it
// over; objects that nobody takes over (a dropped clone) live until the engine is destroyed,
// so callers delete what they do not keep.
class ZEKRACORE_EXPORT ZSerializable : public QObject, public ZNamable
{
    Q_OBJECT
    Q_INTERFACES(ZNamable)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    // Subclasses declare an invokable constructor of the same form so that clone() can
    // create them through the meta-object.
    Q_INVOKABLE explicit ZSerializable(QObject *parent = nullptr);
    ~ZSerializable() override;

    // Adds the URLs of every file the object needs; true on success.
    virtual bool usedResources(QSet<QUrl> &urls);
    // A new object of the same class with the same content, or null when writing, creating
    // or reading fails (nothing is left behind then). Owned by the engine object until the
    // caller gives it a parent.
    virtual ZSerializable *clone();

    // Saves the object into the folder of url, or packed into the container url, with the
    // files it uses; format 0 writes the index indented, 1 compact.
    bool saveToUrl(const QUrl &url, int format, bool compressed);
    // Reads the object from the index at url (or the container, unpacked first); false when
    // the file cannot be read or the object rejects it.
    bool loadFromUrl(const QUrl &url, bool compressed);

    void onNameChanged() override;

signals:
    void nameChanged();
};
