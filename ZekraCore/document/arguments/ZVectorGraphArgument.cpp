#include "document/arguments/ZVectorGraphArgument.h"

#include "document/arguments/ZArgumentTypes.h"

ZVectorGraphArgument::ZVectorGraphArgument(QObject *parent) : ZUrl(parent) { }

ZVectorGraphArgument::~ZVectorGraphArgument() = default;

QString ZVectorGraphArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kVectorGraph);
}

#include "moc_ZVectorGraphArgument.cpp"
