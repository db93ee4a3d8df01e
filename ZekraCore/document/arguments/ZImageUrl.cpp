#include "document/arguments/ZImageUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <cstring>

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
