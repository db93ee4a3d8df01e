#include "document/arguments/ZMapArgument.h"

#include "document/arguments/ZArgumentTypes.h"

ZMapArgument::ZMapArgument(QObject *parent) : ZUrl(parent) { }

ZMapArgument::~ZMapArgument() = default;

QString ZMapArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kMap);
}

#include "moc_ZMapArgument.cpp"
