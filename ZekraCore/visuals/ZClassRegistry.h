#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>

// The process-wide table that creates objects from a class name held in a string. Classes
// that can be made by name (the line-end head builders, the military marks) register a
// creator with a static ZClassRegistrar in their source file, so the table is filled while
// the library loads and only read afterwards. It has no lock: nothing is registered after
// the library's static initialisation.

// Allocates one default-constructed instance and returns it untyped; the caller casts it
// back to the base type the creator was written for.
using ZClassCreator = void *(*)();

// Adds creator under name (the class name, compared byte by byte, case-sensitively). A name
// that is already taken keeps its first creator; the new one is dropped. A null creator is
// not stored.
ZEKRACORE_EXPORT void registerClassFactory(const QByteArray &name, ZClassCreator creator);

// A new object of the class registered under name, owned by the caller; null, silently, for
// a name that is not registered.
ZEKRACORE_EXPORT void *createObjectByClassName(const QByteArray &name);

// The creator of class T for callers that cast the untyped result to Base: the pointer is
// converted to Base before it loses its type, so the cast back yields exactly that
// subobject.
template <class Base, class T> void *zCreateClassAs()
{
    Base *object = new T;
    return object;
}

// Registers a creator on construction; one static instance per class that can be made by
// name.
class ZEKRACORE_EXPORT ZClassRegistrar
{
public:
    ZClassRegistrar(const QByteArray &name, ZClassCreator creator);
};
