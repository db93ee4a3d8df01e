/*
 * Registers the maker for video links while static objects are initialised, and overrides the two
 * answers that set this kind apart, its type string and its class-name cast; values and their
 * checks stay with ZUrl.
 */
#include "document/arguments/ZVideoUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <cstring>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_videoUrlKind = ZArgument::registerKind(
    QString::fromLatin1(ZArgumentTypes::kVideo), []() -> ZArgument * { return new ZVideoUrl(); });

ZVideoUrl::ZVideoUrl(QObject *parent) : ZUrl(parent) { }

ZVideoUrl::~ZVideoUrl() = default;

QString ZVideoUrl::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kVideo);
}

void *ZVideoUrl::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "ZVideoUrl") == 0)
        return this;
    return ZUrl::qt_metacast(className);
}
