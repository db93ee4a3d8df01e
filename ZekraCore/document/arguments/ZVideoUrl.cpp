#include "document/arguments/ZVideoUrl.h"

#include <cstring>

ZVideoUrl::ZVideoUrl(QObject *parent) : ZUrl(parent) { }

ZVideoUrl::~ZVideoUrl() = default;

QString ZVideoUrl::type() const
{
    return QStringLiteral("VIDEO");
}

void *ZVideoUrl::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "ZVideoUrl") == 0)
        return this;
    return ZUrl::qt_metacast(className);
}
