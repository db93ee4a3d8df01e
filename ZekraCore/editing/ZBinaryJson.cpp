// The binary JSON calls are deprecated in Qt 5.15 and hidden by the build's deprecation
// cut-off; this one file lets them through and silences their warnings.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "editing/ZBinaryJson.h"

#include <QJsonDocument>

namespace {

// Qt 5.15 writes nothing for an empty array or object; the binary form of one is the
// header with a base of twelve bytes, no entries and the table right after it.
QByteArray emptyContainer(bool object)
{
    static const char kHeader[] = "qbjs\x01\0\0\0\x0c\0\0\0";
    QByteArray data(kHeader, 12);
    data.append(object ? "\x01\0\0\0" : "\0\0\0\0", 4);
    data.append("\x0c\0\0\0", 4);
    return data;
}

QByteArray toBinary(const QJsonDocument &document)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return document.toBinaryData();
    QT_WARNING_POP
}

QJsonDocument fromBinary(const QByteArray &data)
{
    if (data.isEmpty())
        return QJsonDocument();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
    QT_WARNING_POP
}

} // namespace

namespace zss {

QByteArray arrayToBinaryJson(const QJsonArray &array)
{
    return array.isEmpty() ? emptyContainer(false) : toBinary(QJsonDocument(array));
}

QByteArray objectToBinaryJson(const QJsonObject &object)
{
    return object.isEmpty() ? emptyContainer(true) : toBinary(QJsonDocument(object));
}

bool binaryJsonToArray(const QByteArray &data, QJsonArray &array)
{
    const QJsonDocument document = fromBinary(data);
    if (!document.isArray())
        return false;
    array = document.array();
    return true;
}

bool binaryJsonToObject(const QByteArray &data, QJsonObject &object)
{
    const QJsonDocument document = fromBinary(data);
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

} // namespace zss
