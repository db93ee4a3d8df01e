/*
 * Registers the maker for vector graphic links while static objects are initialised, and overrides
 * the type string; the empty starting value and the check of new values come from ZUrl.
 */
#include "document/arguments/ZVectorGraphArgument.h"

#include "document/arguments/ZArgumentTypes.h"

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_vectorGraphArgumentKind =
    ZArgument::registerKind(QString::fromLatin1(ZArgumentTypes::kVectorGraph),
                            []() -> ZArgument * { return new ZVectorGraphArgument(); });

ZVectorGraphArgument::ZVectorGraphArgument(QObject *parent) : ZUrl(parent) { }

ZVectorGraphArgument::~ZVectorGraphArgument() = default;

QString ZVectorGraphArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kVectorGraph);
}

#include "moc_ZVectorGraphArgument.cpp"
