#include "document/arguments/ZVectorGraphArgument.h"

ZVectorGraphArgument::ZVectorGraphArgument(QObject *parent) : ZUrl(parent) { }

ZVectorGraphArgument::~ZVectorGraphArgument() = default;

QString ZVectorGraphArgument::type() const
{
    return QStringLiteral("VECTOR_GRAPH");
}

#include "moc_ZVectorGraphArgument.cpp"
