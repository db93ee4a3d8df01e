#include "document/arguments/ZMapArgument.h"

#include "document/arguments/ZArgumentTypes.h"

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_mapArgumentKind = ZArgument::registerKind(
    QString::fromLatin1(ZArgumentTypes::kMap), []() -> ZArgument * { return new ZMapArgument(); });

ZMapArgument::ZMapArgument(QObject *parent) : ZUrl(parent) { }

ZMapArgument::~ZMapArgument() = default;

QString ZMapArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kMap);
}

#include "moc_ZMapArgument.cpp"
