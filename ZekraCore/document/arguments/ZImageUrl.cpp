/*
 * Registers the maker for image links while static objects are initialised, and overrides the two
 * answers that set this kind apart, its type string and its class-name cast; values and their
 * checks stay with ZUrl.
 */
#include "document/arguments/ZImageUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <cstring>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_imageUrlKind = ZArgument::registerKind(
    QString::fromLatin1(ZArgumentTypes::kImage), []() -> ZArgument * { return new ZImageUrl(); });

ZImageUrl::ZImageUrl(QObject *parent) : ZUrl(parent) { }

ZImageUrl::~ZImageUrl() = default;

QString ZImageUrl::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kImage);
}

void *ZImageUrl::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "ZImageUrl") == 0)
        return this;
    return ZUrl::qt_metacast(className);
}
