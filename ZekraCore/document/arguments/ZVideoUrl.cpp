#include "document/arguments/ZVideoUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <cstring>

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
