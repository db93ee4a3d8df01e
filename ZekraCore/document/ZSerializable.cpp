/*
 * Gives persistent non-item objects a default parent, cloning and file access. Cloning and loading
 * run through the subclass's onSerialize, whose second argument picks the direction: false writes
 * the JSON, true reads it.
 */
#include "document/ZSerializable.h"

#include "document/storage/ZFolderSave.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QJsonObject>
#include <QScopedPointer>

namespace {
QObject *defaultParent(QObject *parent)
{
    if (parent)
        return parent;
    return zekraValid() ? &zekra() : nullptr;
}
} // namespace

ZSerializable::ZSerializable(QObject *parent) : QObject(defaultParent(parent)) { }

ZSerializable::~ZSerializable()
{
    if (zekraValid() && parent() == &zekra())
        setParent(nullptr);
}

bool ZSerializable::usedResources(QSet<QUrl> &)
{
    return true;
}

ZSerializable *ZSerializable::clone()
{
    QJsonObject json;
    if (!onSerialize(json, false))
        return nullptr;
    // newInstance() returns null for a class without an invokable constructor that takes no
    // arguments, and the cast then gives null too. The scoped pointer deletes a copy that fails to
    // read; take() hands it over once reading succeeded.
    QScopedPointer<QObject> created(metaObject()->newInstance());
    ZSerializable *copy = qobject_cast<ZSerializable *>(created.data());
    if (!copy || !copy->onSerialize(json, true))
        return nullptr;
    created.take();
    return copy;
}

bool ZSerializable::saveToUrl(const QUrl &url, int format, bool compressed)
{
    return zss::saveToCompressFile(this, url, format, compressed, 0, 100);
}

bool ZSerializable::loadFromUrl(const QUrl &url, bool compressed)
{
    return zss::loadIndex(url, compressed, -1, -1,
                          [this](QJsonObject &json) { return onSerialize(json, true); });
}

void ZSerializable::onNameChanged()
{
    emit nameChanged();
}
