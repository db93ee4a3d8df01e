#include "visuals/ZClassRegistry.h"

#include <map>

namespace {
// Created on the first registration or lookup, whichever static initialiser runs first, and
// destroyed when the library is unloaded. QByteArray orders its bytes as unsigned values,
// so lookups are exact and case-sensitive.
std::map<QByteArray, ZClassCreator> &classCreators()
{
    static std::map<QByteArray, ZClassCreator> creators;
    return creators;
}
} // namespace

void registerClassFactory(const QByteArray &name, ZClassCreator creator)
{
    if (!creator)
        return;
    // emplace leaves an existing entry alone: the first registration wins.
    classCreators().emplace(name, creator);
}

void *createObjectByClassName(const QByteArray &name)
{
    const std::map<QByteArray, ZClassCreator> &creators = classCreators();
    const auto found = creators.lower_bound(name);
    if (found == creators.end() || found->first != name)
        return nullptr;
    return found->second();
}

ZClassRegistrar::ZClassRegistrar(const QByteArray &name, ZClassCreator creator)
{
    registerClassFactory(name, creator);
}
