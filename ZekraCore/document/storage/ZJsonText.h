#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonObject>

// The JSON text of an object as the program writes its files: byte for byte what
// QJsonDocument(object).toJson() gives in the indented (compact false) or compact form, with
// the keys in the object's order, four spaces a level, numbers in their shortest round-trip
// form (integral values below 2^64 without exponent), infinities and NaN as null, and strings
// in UTF-8 with only the quote, the backslash and the control characters escaped (a lone
// surrogate as \uXXXX). Written in one pass into one growing buffer, without the per-string
// and per-level buffers of the library's writer, which made it a large part of a save.
namespace zss {

ZEKRACORE_EXPORT QByteArray jsonText(const QJsonObject &object, bool compact);

} // namespace zss
