/*
 * Registers the maker for plain links and supplies the value check and class-name cast that the
 * more specific link kinds build on.
 */
#include "document/arguments/ZUrl.h"

#include "document/arguments/ZArgumentTypes.h"

#include <QUrl>

#include <cstring>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_urlKind = ZArgument::registerKind(QString::fromLatin1(ZArgumentTypes::kUrl),
                                                      []() -> ZArgument * { return new ZUrl(); });

ZUrl::ZUrl(QObject *parent) : ZArgument(parent)
{
    setValue(QUrl());
}

ZUrl::~ZUrl() = default;

QString ZUrl::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kUrl);
}

bool ZUrl::isValidValue(const QVariant &value) const
{
    // Only the type is compared, so a string passes whether or not it forms a URL.
    return value.userType() == QMetaType::QUrl || value.userType() == QMetaType::QString;
}

void *ZUrl::qt_metacast(const char *className)
{
    // Other names, and null, go on to the base class.
    if (className && std::strcmp(className, "ZUrl") == 0)
        return this;
    return ZArgument::qt_metacast(className);
}
