/*
 * Saves and restores the state of a template-based element as JSON and collects the files it uses.
 * The state has two parts: properties of the item itself, limited to a fixed list of keys, and the
 * properties of a child object named "attributes", which the template defines. Attribute values
 * that are page arguments serialize themselves, while the others pass through the variant
 * conversion helpers. Loading treats the JSON as unverified input: unknown item keys are skipped
 * and undeclared attributes are bounded in number and size. Editors come from the installed
 * template library, which may be absent.
 */
#include "document/ZEditable.h"

#include "document/ZAnchoredLine.h"
#include "document/ZAttributeEditor.h"
#include "document/ZEditor.h"
#include "document/ZSerializable.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/storage/ZValueString.h"
#include "runtime/Globals.h"
#include "runtime/ZHelpers.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Serves both as the object name attribute() searches for and as the JSON key, so a change affects
// the lookup and the saved files alike.
const QString kAttributes = QStringLiteral("attributes");
const QString kItemAttributes = QStringLiteral("item_attributes");

// Names an attribute object may gain from a file without its template declaring them, and
// the size of one such value: a file cannot grow an element without bound.
constexpr int kMaxUndeclaredAttributes = 64;
constexpr int kMaxUndeclaredNameLength = 256;
constexpr int kMaxUndeclaredValueBytes = 1024 * 1024;

// The page argument a property value holds, or null. Arguments are persistent objects of the
// class ZArgument (or a subclass) held by pointer.
ZSerializable *argumentOf(const QVariant &value)
{
    // Strings, numbers and other plain values leave here; only values whose type is a QObject
    // pointer reach the class check.
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject))
        return nullptr;
    QObject *object = value.value<QObject *>();
    if (!ZGrabObject::isClass(object, "ZArgument"))
        return nullptr;
    return qobject_cast<ZSerializable *>(object);
}

bool isSymbol(const QObject *item)
{
    return ZGrabObject::isClass(item, "ZSymbol");
}

// The keys of "item_attributes", for every item and by kind.
const QStringList &commonItemKeys()
{
    static const QStringList keys = {
        QStringLiteral("objectName"), QStringLiteral("x"),         QStringLiteral("y"),
        QStringLiteral("z"),          QStringLiteral("width"),     QStringLiteral("height"),
        QStringLiteral("enabled"),    QStringLiteral("visibleVs"), QStringLiteral("baselineOffset"),
        QStringLiteral("clip"),       QStringLiteral("scale")
    };
    return keys;
}

// The filter for loading, which has to accept the same keys itemPropertiesToJson() writes: a key
// missing here would be saved but ignored on load. Symbols use "rotationZ" and "opacityVs" in
// place of "rotation" and "opacity", so a symbol's "rotation" entry is refused.
bool isItemKeyFor(const QObject *item, const QString &key)
{
    if (commonItemKeys().contains(key))
        return true;
    if (isSymbol(item))
        return key == QLatin1String("rotationZ") || key == QLatin1String("opacityVs");
    return key == QLatin1String("opacity") || key == QLatin1String("rotation");
}

// An approximate size for the limit on undeclared values: characters for a string, bytes of
// compact JSON for an object or array, and a flat 8 for numbers, booleans and null. The array
// [1,2] counts as 5.
int jsonValueSize(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().size();
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    return 8;
}

} // namespace

ZEditable::ZEditable(QQuickItem *parent) : ZGrabObject(parent) { }

ZEditable::~ZEditable()
{
    // At shutdown the resource library may be gone before the last elements.
    if (ZTemplateSource *library = ZTemplateSource::installed()) {
        library->unbindingAttributeEditor(this);
        library->unbindingEditor(this);
    }
}

// Searches the QObject children at any depth on each call and caches nothing. Null when no child
// carries the name, so callers have to check.
QObject *ZEditable::attribute() const
{
    return findChild<QObject *>(kAttributes, Qt::FindChildrenRecursively);
}

// The first non-empty guid stays for the element's lifetime; later calls are ignored. Setting an
// empty guid does not use up that one chance.
void ZEditable::setGuidTemplate(const QString &guid)
{
    if (!m_guidTemplate.isEmpty())
        return;
    m_guidTemplate = guid;
}

ZEditor *ZEditable::editor()
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->queryTemplateEditor(this) : nullptr;
}

ZAttributeEditor *ZEditable::attributeEditor()
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->queryTemplateAttributeEditor(this) : nullptr;
}

void ZEditable::setExpand(bool expand)
{
    if (expand == m_expand)
        return;
    m_expand = expand;
    emit expandChanged();
}

// Tries two receivers in order. A line that has a geometry passes the arguments there and stops; a
// line without one falls through to the QML handler like any other element.
void ZEditable::setArgs(const QVariant &args)
{
    // A shape hands the arguments to its geometry.
    if (const auto *line = dynamic_cast<const ZAnchoredLine *>(this)) {
        if (ZGeometry *geometry = line->geometry()) {
            geometry->setArgs(args);
            return;
        }
    }
    // The template's own handler; an element whose QML declares none ignores the call.
    const int index = metaObject()->indexOfMethod("onSetArgs(QVariant)");
    // The direct connection runs the handler before this returns.
    if (index >= 0)
        metaObject()->method(index).invoke(this, Qt::DirectConnection, Q_ARG(QVariant, args));
}

// Walks the declared properties of the attribute object, so attributes added only as dynamic
// properties are not visited. Arguments report their own files; other values are searched
// recursively. False means there is no attribute object, not that no file was found.
bool ZEditable::usedResources(QSet<QUrl> &urls)
{
    QObject *attributes = attribute();
    if (!attributes)
        return false;
    const QMetaObject *meta = attributes->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(attributes);
        if (ZSerializable *argument = argumentOf(value))
            argument->usedResources(urls);
        else
            collectVariantResources(urls, value);
    }
    return true;
}

void ZEditable::beforeGrabImage()
{
    emit grabImageBegin();
}

// One method for both directions, chosen by load. A failure in the base class ends either one
// early; a missing attribute object does not, since saving then omits "attributes" and loading
// ignores it. "type_info" is written but not read back here.
bool ZEditable::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        if (!ZNamable::onSerialize(json, false))
            return false;
        json.insert(QStringLiteral("type_info"), getTypeInfo());
        if (QObject *attributes = attribute()) {
            QJsonObject values;
            const QMetaObject *meta = attributes->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QString name = QString::fromLatin1(property.name());
                // Each QObject has this property, and here it holds the fixed lookup name, so it
                // is no state to save.
                if (name == QLatin1String("objectName"))
                    continue;
                const QVariant value = property.read(attributes);
                if (ZSerializable *argument = argumentOf(value)) {
                    QJsonObject object;
                    argument->onSerialize(object, false);
                    values.insert(name, object);
                } else {
                    values.insert(name, zss::variantToJson(value));
                }
            }
            json.insert(kAttributes, values);
        }
        json.insert(kItemAttributes, itemPropertiesToJson(this));
        return true;
    }

    if (!ZNamable::onSerialize(json, true))
        return false;
    const QJsonValue item = json.value(kItemAttributes);
    if (item.isObject())
        jsonToItemProperties(this, item.toObject());
    QObject *attributes = attribute();
    const QJsonValue values = json.value(kAttributes);
    if (attributes && values.isObject())
        readAttributes(attributes, values.toObject());
    return true;
}

// Applies each JSON entry to the attribute object in one of three ways: an existing argument
// object loads itself in place, a declared or already present property is overwritten, and a new
// name becomes a dynamic property while the limits allow it.
void ZEditable::readAttributes(QObject *attributes, const QJsonObject &json)
{
    const QMetaObject *meta = attributes->metaObject();
    // Dynamic properties already present count towards the limit, so repeated loads cannot pass
    // it. With 60 present, four new names are accepted and a fifth is dropped.
    int undeclared = attributes->dynamicPropertyNames().size();
    int dropped = 0;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString name = it.key();
        // The name is how the element finds its attribute object: a file may not change it.
        if (name == QLatin1String("objectName"))
            continue;
        const QByteArray key = name.toUtf8();
        const QVariant current = attributes->property(key.constData());
        if (ZSerializable *argument = argumentOf(current)) {
            QJsonObject object;
            // An argument expects an object, so a bare value such as 5 is wrapped as {"value": 5}
            // before it is handed over.
            if (it.value().isObject())
                object = it.value().toObject();
            else
                object.insert(QStringLiteral("value"), it.value());
            argument->onSerialize(object, true);
            continue;
        }
        const bool declared = meta->indexOfProperty(key.constData()) >= 0;
        // Overwriting an existing dynamic property adds no name, so it skips the count and size
        // checks.
        if (!declared && !attributes->dynamicPropertyNames().contains(key)) {
            if (undeclared >= kMaxUndeclaredAttributes || name.size() > kMaxUndeclaredNameLength ||
                jsonValueSize(it.value()) > kMaxUndeclaredValueBytes) {
                ++dropped;
                continue;
            }
            ++undeclared;
        }
        const QVariant value = zss::decodeVariant(it.value().toVariant());
        // A value read as a new object (a gradient model, a text tree) belongs to the
        // attributes it is written into, so it goes with them.
        if (QObject *object = value.value<QObject *>(); object && !object->parent())
            object->setParent(attributes);
        attributes->setProperty(key.constData(), value);
        collectMissingFont(value);
    }
    if (dropped > 0) {
        qWarning() << dropped
                   << "attributes that the template does not declare were dropped (too many or "
                      "too large)";
    }
}

// Collects the item's own state under the keys that isItemKeyFor() accepts. A null item gives an
// empty object.
QJsonValue itemPropertiesToJson(QQuickItem *item)
{
    QJsonObject json;
    if (!item)
        return json;
    const bool symbol = isSymbol(item);
    json.insert(QStringLiteral("objectName"), item->objectName());
    json.insert(QStringLiteral("x"), item->x());
    json.insert(QStringLiteral("y"), item->y());
    json.insert(QStringLiteral("z"), item->z());
    json.insert(QStringLiteral("width"), item->width());
    json.insert(QStringLiteral("height"), item->height());
    if (!symbol)
        json.insert(QStringLiteral("opacity"), item->opacity());
    json.insert(QStringLiteral("enabled"), item->isEnabled());
    // Not a built-in item property: an item that lacks it reads as an invalid variant and is saved
    // as false.
    json.insert(QStringLiteral("visibleVs"), item->property("visibleVs").toBool());
    json.insert(QStringLiteral("baselineOffset"), item->baselineOffset());
    json.insert(QStringLiteral("clip"), item->clip());
    if (!symbol)
        json.insert(QStringLiteral("rotation"), item->rotation());
    json.insert(QStringLiteral("scale"), item->scale());
    if (symbol) {
        json.insert(QStringLiteral("rotationZ"), item->property("rotationZ").toDouble());
        json.insert(QStringLiteral("opacityVs"), item->property("opacityVs").toDouble());
    }
    return json;
}

// Writes only listed keys that the item really has; the rest of the JSON is ignored without a
// message.
void jsonToItemProperties(QObject *item, const QJsonObject &json)
{
    if (!item)
        return;
    // QJsonObject iterates in ascending key order, so x, y and z come after size and rotation.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString &key = it.key();
        // Only the state "item_attributes" is written for; a file cannot reach the parent,
        // visibility, state or any other property of the item.
        if (!isItemKeyFor(item, key))
            continue;
        const QByteArray name = key.toLatin1();
        // Setting an unknown name would create a dynamic property on the item. A saved "visibleVs"
        // is therefore skipped for an item that does not have it.
        if (!item->property(name.constData()).isValid())
            continue;
        item->setProperty(name.constData(), it.value().toVariant());
        // Whatever the JSON holds for this key, the item ends up enabled after loading.
        if (key == QLatin1String("enabled"))
            item->setProperty("enabled", true);
    }
}

void collectVariantResources(QSet<QUrl> &urls, const QVariant &value)
{
    if (value.userType() == QMetaType::QUrl) {
        urls.insert(value.toUrl());
        return;
    }
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String("file://"), Qt::CaseSensitive))
            urls.insert(QUrl(text));
        return;
    }
    if (value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            collectVariantResources(urls, it.value());
    }
    // String lists convert to a variant list too, so their elements pass through the same string
    // test.
    if (value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            collectVariantResources(urls, element);
    }
}

#include "moc_ZEditable.cpp"
