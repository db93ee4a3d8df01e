#include "document/arguments/ZMapArgument.h"

ZMapArgument::ZMapArgument(QObject *parent) : ZUrl(parent) { }

ZMapArgument::~ZMapArgument() = default;

QString ZMapArgument::type() const
{
    return QStringLiteral("MAP");
}

#include "moc_ZMapArgument.cpp"
