/*
 * Registers the maker for audio links while static objects are initialised, and overrides the two
 * answers that set this kind apart, its type string and its class-name cast; values and their
 * checks stay with ZUrl.
 */
#include "document/arguments/ZAudioUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <cstring>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_audioUrlKind = ZArgument::registerKind(
    QString::fromLatin1(ZArgumentTypes::kAudio), []() -> ZArgument * { return new ZAudioUrl(); });

ZAudioUrl::ZAudioUrl(QObject *parent) : ZUrl(parent) { }

ZAudioUrl::~ZAudioUrl() = default;

QString ZAudioUrl::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kAudio);
}

void *ZAudioUrl::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "ZAudioUrl") == 0)
        return this;
    return ZUrl::qt_metacast(className);
}
