/*
 * Maps JSON onto QObject properties and back, and keeps one JSON object in a file, as indented
 * text or as binary JSON between filler bytes. The mapping goes through Qt's meta-object data, so
 * the declared properties of a class decide what is taken in and given out. The wouldBeValid
 * overloads try the deciding member on a scratch object before setProperties touches the real one,
 * the order that objectFromJson relies on. loadJson strips the filler by length alone, so it needs
 * the same head and tail that saveJson was given.
 */
#include "Store/ZJsonHelper.h"

#include "Store/ZPackage.h"
#include "Store/ZUserRecord.h"
#include "editing/ZBinaryJson.h"
#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QMetaProperty>
#include <QUrl>

#include <atomic>

namespace {

std::atomic_bool g_failNextCommit { false };

// Gives the failing exits of saveJson one log text and one result, so each can simply return this
// call.
bool failSave()
{
    qWarning() << "Couldn't write user file.";
    return false;
}

} // namespace

QString ZJsonHelper::toCompactString(const QJsonObject &json)
{
    // Without this test an empty object would come out as the two characters "{}".
    if (json.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QStringList ZJsonHelper::toStringList(const QJsonValue &value)
{
    QStringList texts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue element : array) {
        if (element.isString())
            texts.append(element.toString());
    }
    return texts;
}

bool ZJsonHelper::saveJson(const QJsonObject &json, const QString &path, bool text, int head,
                           int tail)
{
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failSave();
    // The temporary file takes the mode before any byte goes in; the rename keeps it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failSave();
    }
    // head and tail count only for the binary form, and a negative count adds nothing. With 5 and
    // 10 the file is 15 bytes longer than the binary JSON itself. loadJson reads back the binary
    // form alone.
    const QByteArray bytes = text ? QJsonDocument(json).toJson(QJsonDocument::Indented)
                                  : QByteArray(qMax(0, head), 'a') + zss::objectToBinaryJson(json) +
            QByteArray(qMax(0, tail), 'z');
    // A short write doesn't return here: cancelling makes the commit below fail, and that path
    // logs and leaves the old file in place.
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    // The exchange clears the flag as it reads it, so one request fails one save. A save that ends
    // earlier, say because the file would not open, leaves the flag set for the next.
    if (g_failNextCommit.exchange(false))
        file.cancelWriting();
    if (!file.commit())
        return failSave();
    return true;
}

QJsonObject ZJsonHelper::loadJson(const QString &path, bool flag, int head, int tail)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QByteArray bytes = file.readAll();
    if (!flag) {
        const int dropped = qMax(0, head) + qMax(0, tail);
        // A file no longer than its padding holds no object. With head 5 and tail 10, 15 bytes
        // give {}, while 40 bytes leave the 25 that start at offset 5. The filler bytes themselves
        // are not compared with "a" and "z".
        if (bytes.size() <= dropped)
            return QJsonObject();
        bytes = bytes.mid(qMax(0, head), bytes.size() - dropped);
    }
    QJsonObject json;
    zss::binaryJsonToObject(bytes, json);
    return json;
}

QString ZJsonHelper::statusCodeOf(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return QString();
    // A document that is an array has no object, so object() gives an empty one and the code comes
    // out empty too.
    return statusCodeOf(document.object());
}

QString ZJsonHelper::statusCodeOf(const QJsonObject &reply)
{
    // Only a JSON string counts: "s100001" comes back as it is, while a numeric code such as 200
    // gives empty text.
    return reply.value(QLatin1String("statusCode")).toString();
}

void ZJsonHelper::failNextCommitForTest()
{
    g_failNextCommit = true;
}

void ZJsonHelper::setProperties(const QJsonObject &json, QObject *object,
                                const std::optional<QStringList> &allowedKeys)
{
    // Members are written in the key order of the JSON object, not in the order the class declares
    // its properties, so a setter must not count on another property being set first.
    const QMetaObject *meta = object->metaObject();
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        if (allowedKeys && !allowedKeys->contains(member.key()))
            continue;
        // Only declared properties: QObject::setProperty would add a dynamic one for a stray key.
        const int index = meta->indexOfProperty(member.key().toUtf8().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (property.isWritable())
            property.write(object, member.value().toVariant());
    }
}

bool ZJsonHelper::wouldBeValid(const QJsonObject &json, const ZPackage *object,
                               const std::optional<QStringList> &allowedKeys)
{
    // The MD5 as the property write would leave it, found on a scratch package so a given
    // package is not touched by a mapping that fails.
    ZPackage probe;
    if (object)
        probe.setMd5(object->md5());
    // Only the deciding member goes through the real property write, under the same allowedKeys.
    // When the key is absent or not allowed, the probe keeps the MD5 of the given object, or the
    // default of a new one.
    QJsonObject member;
    if (json.contains(QLatin1String("md5")))
        member.insert(QLatin1String("md5"), json.value(QLatin1String("md5")));
    setProperties(member, &probe, allowedKeys);
    return probe.isValid();
}

bool ZJsonHelper::wouldBeValid(const QJsonObject &json, const ZUserRecord *object,
                               const std::optional<QStringList> &allowedKeys)
{
    // Works as the package overload does, with loginNEP as the member that decides.
    ZUserRecord probe;
    if (object)
        probe.setLoginNEP(object->loginNEP());
    QJsonObject member;
    if (json.contains(QLatin1String("loginNEP")))
        member.insert(QLatin1String("loginNEP"), json.value(QLatin1String("loginNEP")));
    setProperties(member, &probe, allowedKeys);
    return probe.isValid();
}

QJsonObject objectToJson(const QObject *object)
{
    QJsonObject json;
    if (!object)
        return json;
    const QMetaObject *meta = object->metaObject();
    // Starting at 0 takes in the properties of the base classes. Read-only ones are written out as
    // well; setProperties skips them on the way back.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        json.insert(QString::fromLatin1(property.name()),
                    QJsonValue::fromVariant(property.read(object)));
    }
    return json;
}

QJsonArray objectListToJson(const QList<QObject *> &objects)
{
    QJsonArray array;
    for (const QObject *object : objects)
        array.append(objectToJson(object));
    return array;
}

QString localFileFromUrlText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Only a URL with the file scheme names a local file. A bare path such as "/tmp/a" has no
    // scheme and so gives empty text.
    return QUrl(text).toLocalFile();
}
