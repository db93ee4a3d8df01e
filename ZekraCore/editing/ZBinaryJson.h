#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

// The binary JSON form of the Qt JSON classes, which the clipboard formats of the program
// carry so that another running instance can read them. Reading validates the data: bytes
// from the clipboard come from any program.
namespace zss {

ZEKRACORE_EXPORT QByteArray arrayToBinaryJson(const QJsonArray &array);
ZEKRACORE_EXPORT QByteArray objectToBinaryJson(const QJsonObject &object);
// False, with array left alone, when data is not valid binary JSON holding an array.
ZEKRACORE_EXPORT bool binaryJsonToArray(const QByteArray &data, QJsonArray &array);
// False, with object left alone, when data is not valid binary JSON holding an object.
ZEKRACORE_EXPORT bool binaryJsonToObject(const QByteArray &data, QJsonObject &object);

} // namespace zss
