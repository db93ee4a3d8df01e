#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ZPackage;
class ZUser;
class ZUserRecord;

// The JSON routines of the store clients: compact texts, string lists, a reply's status code,
// and one JSON object kept in a padded binary file.
//
// The padded file holds `head` bytes "a", the object in Qt 5's binary JSON form and `tail`
// bytes "z"; the saved users file uses 5 and 10.
class ZEKRACORE_EXPORT ZJsonHelper : public QObject
{
    Q_OBJECT
public:
    // The object's compact JSON text; empty text for an empty object.
    static QString toCompactString(const QJsonObject &json);
    // The texts of an array in order; other elements are skipped, a value that is not an array
    // gives an empty list.
    static QStringList toStringList(const QJsonValue &value);

    // Writes the object to path, as indented JSON text when text is true, else padded binary.
    // The file is replaced atomically and readable by its owner alone; on failure the old file
    // stays as it was, "Couldn't write user file." is logged and false is returned.
    static bool saveJson(const QJsonObject &json, const QString &path, bool text, int head,
                         int tail);
    // The object of a binary JSON file; with flag false the first head and last tail bytes are
    // dropped first. A file that is missing, unreadable or not valid binary JSON gives {}.
    static QJsonObject loadJson(const QString &path, bool flag, int head, int tail);

    // The "statusCode" text of a reply, empty when the reply is not a JSON object or has none.
    // Callers compare the code as a whole text.
    static QString statusCodeOf(const QByteArray &reply);
    static QString statusCodeOf(const QJsonObject &reply);

    // Makes the next saveJson fail at its final step, as an interrupted write would, so tests
    // can check that the old file survives.
    static void failNextCommitForTest();

    // Object mapping behind the free functions below.
    // Sets every property of object named by a member of json (restricted to allowedKeys when
    // given); members without a property are ignored.
    static void setProperties(const QJsonObject &json, QObject *object,
                              const std::optional<QStringList> &allowedKeys);
    // Whether object would be valid after setProperties: a package needs "md5", a record
    // "loginNEP", an account is always valid.
    static bool wouldBeValid(const QJsonObject &json, const ZPackage *object,
                             const std::optional<QStringList> &allowedKeys);
    static bool wouldBeValid(const QJsonObject &json, const ZUserRecord *object,
                             const std::optional<QStringList> &allowedKeys);
    static bool wouldBeValid(const QJsonObject &, const ZUser *, const std::optional<QStringList> &)
    {
        return true;
    }
};

// Sets the properties of object (a new one without parent when null) from the members of json
// that name them; with allowedKeys, only those keys are taken. Returns the object when it is
// valid, else null: an invalid result leaves a given object untouched, and a new one is
// deleted. T is ZPackage, ZUser or ZUserRecord.
template <typename T>
T *objectFromJson(const QJsonObject &json, T *object = nullptr,
                  const std::optional<QStringList> &allowedKeys = std::nullopt)
{
    if (!ZJsonHelper::wouldBeValid(json, object, allowedKeys))
        return nullptr;
    std::unique_ptr<T> created;
    if (!object) {
        created.reset(new T);
        object = created.get();
    }
    ZJsonHelper::setProperties(json, object, allowedKeys);
    created.release();
    return object;
}

// The valid objects made from the object elements of an array, in order; other elements are
// skipped and a value that is not an array gives an empty list. The caller owns the objects.
template <typename T> QList<T *> objectListFromJson(const QJsonValue &value)
{
    QList<T *> objects;
    const QJsonArray array = value.toArray();
    for (const QJsonValue element : array) {
        if (!element.isObject())
            continue;
        if (T *object = objectFromJson<T>(element.toObject()))
            objects.append(object);
    }
    return objects;
}

// One member per property of the object's class, inherited ones included ("objectName"), in
// property order; {} for null.
ZEKRACORE_EXPORT QJsonObject objectToJson(const QObject *object);
// The objectToJson objects of the list, in order.
ZEKRACORE_EXPORT QJsonArray objectListToJson(const QList<QObject *> &objects);

template <typename T> QJsonArray objectListToJson(const QList<T *> &objects)
{
    QJsonArray array;
    for (const T *object : objects)
        array.append(objectToJson(object));
    return array;
}

// The local file path of a URL text; empty text for empty text or a URL that names no local
// file.
ZEKRACORE_EXPORT QString localFileFromUrlText(const QString &text);
