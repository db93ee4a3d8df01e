#pragma once

#include <QString>

struct QMetaObject;

// The interface a class declares to the meta-object system, as text: class name and super class,
// class infos, enums with their keys and values, properties (name, type, notify signal, flags)
// and methods (signature, return type, access, method type), each in index order. Only the
// class's own members are listed, not those it inherits.
QString zekraMetaObjectText(const QMetaObject &meta);
