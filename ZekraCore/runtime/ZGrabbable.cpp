/*
 * Finds an item's grabbable interface through Qt's meta-object cast, and tests class ancestry by
 * name, walking from the object's most derived class up through its superclasses.
 */
#include "runtime/ZGrabbable.h"

#include <QMetaObject>

namespace {

// True when className, without any namespace before its last "::", equals wanted.
bool hasClassName(const char *className, const char *wanted)
{
    const char *name = className;
    for (const char *p = className; *p; ++p) {
        // For "a::B" the match at index 1 moves name to "B"; p[1] is at worst the terminating
        // zero.
        if (p[0] == ':' && p[1] == ':')
            name = p + 2;
    }
    return qstrcmp(name, wanted) == 0;
}

} // namespace

ZGrabbable *ZGrabbable::of(QObject *item)
{
    return qobject_cast<ZGrabbable *>(item);
}

bool ZGrabbable::isClass(const QObject *object, const char *className)
{
    if (!object)
        return false;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (hasClassName(meta->className(), className))
            return true;
    }
    return false;
}
