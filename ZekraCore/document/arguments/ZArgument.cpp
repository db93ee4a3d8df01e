#include "document/arguments/ZArgument.h"

#include "document/arguments/ZArgumentTypes.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZEditable.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QHash>
#include <QJsonValue>
#include <QMetaProperty>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

namespace {

const QString kValue = QStringLiteral("value");
const QString kBindTarget = QStringLiteral("bind_target");
const QString kBindTargetIndex = QStringLiteral("bind_target_index");
const QString kType = QStringLiteral("type");

// How many bindings the value look-up and the write-through are following right now; all on
// the GUI thread.
int g_valueDepth = 0;
int g_writeDepth = 0;

class DepthStep
{
public:
    explicit DepthStep(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthStep() { --m_depth; }
    DepthStep(const DepthStep &) = delete;
    DepthStep &operator=(const DepthStep &) = delete;

private:
    int &m_depth;
};

// The makers of the argument kinds by type name (registerKind), filled when the library loads.
QHash<QString, ZArgument::KindCreator> &kindCreators()
{
    static QHash<QString, ZArgument::KindCreator> creators;
    return creators;
}

// A new, unnamed argument of the kind type, or null for a type no kind has.
ZArgument *newArgumentOfType(const QString &type)
{
    const ZArgument::KindCreator create = kindCreators().value(type, nullptr);
    return create ? create() : nullptr;
}

// The argument held by a property value, or null.
ZArgument *argumentIn(const QVariant &value)
{
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<ZArgument *>(value.value<QObject *>());
}

// Every argument held by a property of the editable's attribute object, in property order.
QList<ZArgument *> attributeArguments(const ZEditable *editable)
{
    QList<ZArgument *> arguments;
    QObject *attributes = editable ? editable->attribute() : nullptr;
    if (!attributes)
        return arguments;
    const QMetaObject *meta = attributes->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (ZArgument *argument = argumentIn(meta->property(i).read(attributes)))
            arguments.append(argument);
    }
    return arguments;
}

// Objects inside a value decoded from JSON (the value-string readers of gradient and text
// tree models create them without parent) belong to nobody. keeper takes those of a value
// that is kept; those of a refused value are deleted at once.
void forEachDecodedObject(const QVariant &value, const std::function<void(QObject *)> &f)
{
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject) {
        QObject *object = value.value<QObject *>();
        if (object && !object->parent())
            f(object);
        return;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            forEachDecodedObject(it.value(), f);
    } else if (value.userType() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            forEachDecodedObject(element, f);
    }
}

void deleteDecodedObjects(const QVariant &value)
{
    forEachDecodedObject(value, [](QObject *object) { delete object; });
}

void keepDecodedObjects(const QVariant &value, QObject *keeper)
{
    forEachDecodedObject(value, [keeper](QObject *object) { object->setParent(keeper); });
}

// A value string read from JSON, as text (for the binding's name and index).
QVariant readValueString(const QJsonValue &json)
{
    if (json.isDouble())
        return json.toDouble();
    const QVariant value = zss::stringToVariant(json.toString());
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject) {
        deleteDecodedObjects(value);
        return QVariant();
    }
    return value;
}

using BoundArguments = QList<QPointer<ZArgument>>;

void examineEditable(ZEditable *editable, ZArgument *target, BoundArguments &found);

// Walks the symbols of page (lowest z first) for arguments bound to target.
void walkPage(ZPage *page, ZArgument *target, BoundArguments &found)
{
    const QList<ZSymbol *> symbols = page->symbolChildren();
    for (ZSymbol *symbol : symbols) {
        if (!symbol)
            continue;
        if (ZSymbolEffectGroup *group = symbol->effect()) {
            const QList<ZSymbolEffect *> effects = group->effects();
            for (ZSymbolEffect *effect : effects)
                examineEditable(effect, target, found);
        }
        if (ZSymbolFrame *frame = symbol->frame())
            examineEditable(frame, target, found);
        if (ZSymbolVisual *visual = symbol->visual()) {
            examineEditable(visual, target, found);
            // A group page with arguments of its own starts a scope of its own.
            auto *group = qobject_cast<ZPage *>(visual);
            if (group && group != page && !group->existArgs(QString()))
                walkPage(group, target, found);
        }
    }
}

void examineEditable(ZEditable *editable, ZArgument *target, BoundArguments &found)
{
    if (!editable)
        return;
    if (auto *page = qobject_cast<ZPage *>(editable)) {
        const QList<ZArgument *> arguments = page->args(QString());
        for (ZArgument *argument : arguments) {
            if (argument && argument->bindingTarget() == target)
                found.append(argument);
        }
    }
    const QList<ZArgument *> arguments = attributeArguments(editable);
    for (ZArgument *argument : arguments) {
        if (argument->bindingTarget() == target)
            found.append(argument);
    }
}

} // namespace

ZArgument::ZArgument(QObject *parent) : ZSerializable(parent) { }

ZArgument::~ZArgument() = default;

QString ZArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kUnknown);
}

bool ZArgument::isValidValue(const QVariant &) const
{
    return false;
}

bool ZArgument::isValidIndex(int index) const
{
    if (index == 0)
        return true;
    if (index < 0 || !m_value.canConvert<QVariantList>())
        return false;
    return m_value.toList().size() >= index;
}

QVariant ZArgument::effectiveValue(int index) const
{
    QVariant value = m_value;
    if (ZArgument *target = resolveTarget()) {
        if (g_valueDepth < kMaxBindingDepth) {
            DepthStep step(g_valueDepth);
            value = target->effectiveValue(m_bindingTargetIndex);
        } else {
            qWarning() << "Binding chain of argument" << name() << "longer than" << kMaxBindingDepth
                       << "steps: its own value is used";
        }
    }
    if (index > 0 && value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        return index <= list.size() ? list.at(index - 1) : QVariant();
    }
    return value;
}

void ZArgument::setValue(const QVariant &value)
{
    if (!isValidValue(value))
        return;
    ZArgument *target = resolveTarget();
    if (m_editRoot && target) {
        if (g_writeDepth >= kMaxBindingDepth) {
            qWarning() << "Binding chain of argument" << name() << "longer than" << kMaxBindingDepth
                       << "steps: the value is not written through";
            return;
        }
        DepthStep step(g_writeDepth);
        target->setValue(value);
    } else {
        m_value = value;
        m_bindingTargetIndex = 0;
        m_bindingTargetName.clear();
        if (target)
            emit target->refCountChanged();
        emit bindingChanged();
        emit valueChanged();
    }
    notifyDependents();
}

ZArgument *ZArgument::bindingTarget() const
{
    return resolveTarget();
}

bool ZArgument::setBindingTarget(ZArgument *target, int index)
{
    ZPage *scope = scopePage();
    if (!scope)
        return false;
    if (target && !scope->containsArgument(target))
        return false;
    if (ZArgument *old = resolveTarget())
        emit old->refCountChanged();
    m_bindingTargetIndex = index;
    if (target && target->isValidIndex(index)) {
        m_bindingTargetName = target->name();
        emit target->refCountChanged();
    } else {
        m_bindingTargetName.clear();
    }
    emit bindingChanged();
    emit valueChanged();
    notifyDependents();
    return true;
}

ZPage *ZArgument::scopePage() const
{
    auto *element = qobject_cast<ZAbstractSymbolElement *>(m_owner.data());
    if (!element)
        return nullptr;
    ZSymbol *symbol = element->symbolParent();
    // A symbol placed on its own group page would make the walk go round for ever.
    QSet<ZPage *> visited;
    while (symbol) {
        ZPage *page = symbol->page();
        if (!page || visited.contains(page))
            return nullptr;
        if (page->existArgs(QString()))
            return page;
        visited.insert(page);
        symbol = page->symbolParent();
    }
    return nullptr;
}

QList<ZArgument *> ZArgument::validArguments() const
{
    ZPage *scope = scopePage();
    return scope ? scope->args(type()) : QList<ZArgument *>();
}

QList<QObject *> ZArgument::validArgumentsObject() const
{
    QList<QObject *> objects;
    const QList<ZArgument *> arguments = validArguments();
    for (ZArgument *argument : arguments)
        objects.append(argument);
    return objects;
}

int ZArgument::refCount() const
{
    if (!qobject_cast<ZPage *>(m_owner.data()))
        return 0;
    int count = 0;
    forEachBoundArgument(const_cast<ZArgument *>(this), [&count](ZArgument *) { ++count; });
    return count;
}

void ZArgument::setEditRoot(bool editRoot)
{
    m_editRoot = editRoot;
    emit editRootChanged();
}

ZEditable *ZArgument::owner() const
{
    return m_owner.data();
}

void ZArgument::setOwner(ZEditable *owner)
{
    m_owner = owner;
}

void ZArgument::forEachBoundArgument(ZArgument *argument, const std::function<void(ZArgument *)> &f)
{
    if (!argument || !f)
        return;
    auto *page = qobject_cast<ZPage *>(argument->m_owner.data());
    if (!page)
        return;
    // Found first and called afterwards, so that f may change the scene (a template reacting
    // to a value may delete elements) without the walk running into freed items.
    BoundArguments found;
    walkPage(page, argument, found);
    for (const QPointer<ZArgument> &bound : qAsConst(found)) {
        if (bound)
            f(bound.data());
    }
}

bool ZArgument::registerKind(const QString &type, KindCreator create)
{
    kindCreators().insert(type, create);
    return true;
}

ZArgument *ZArgument::createByType(const QString &type)
{
    ZArgument *argument = newArgumentOfType(type);
    if (!argument)
        return nullptr;
    // Numbers run for the whole process, one counter per type.
    static QHash<QString, int> counters;
    const int number = counters.value(type, 0);
    counters.insert(type, number + 1);
    argument->setName(QStringLiteral("%1_%2").arg(argument->type()).arg(number));
    return argument;
}

bool ZArgument::usedResources(QSet<QUrl> &urls)
{
    QSet<QUrl> found;
    collectVariantResources(found, effectiveValue(0));
    for (const QUrl &url : qAsConst(found)) {
        if (url.isLocalFile())
            urls.insert(url);
    }
    return true;
}

ZSerializable *ZArgument::clone()
{
    // Through the type, not the meta-object: several kinds share ZArgument's meta-object.
    QJsonObject json;
    if (!onSerialize(json, false))
        return nullptr;
    QScopedPointer<ZArgument> copy(newArgumentOfType(type()));
    if (!copy)
        copy.reset(new ZArgument());
    if (!copy->onSerialize(json, true))
        return nullptr;
    return copy.take();
}

ZNamable *ZArgument::parentNamable() const
{
    return m_owner.data();
}

bool ZArgument::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        ZNamable::onSerialize(json, false);
        json.insert(kValue, zss::variantToJson(effectiveValue(0)));
        json.insert(kBindTarget,
                    QStringLiteral("string(") + m_bindingTargetName + QLatin1Char(')'));
        json.insert(kBindTargetIndex, QStringLiteral("int(%1)").arg(m_bindingTargetIndex));
        json.insert(kType, type());
        return true;
    }

    ZNamable::onSerialize(json, true);
    const QJsonValue value = json.value(kValue);
    if (!value.isUndefined() && !value.isNull()) {
        const QVariant decoded = zss::decodeVariant(value.toVariant());
        if (isValidValue(decoded)) {
            // Kept with the engine object rather than this argument: a write-through may hand
            // the value to the bound argument.
            keepDecodedObjects(decoded, zekraValid() ? static_cast<QObject *>(&zekra()) : this);
            setValue(decoded);
        } else {
            deleteDecodedObjects(decoded);
        }
    }
    const QJsonValue target = json.value(kBindTarget);
    if (!target.isNull())
        m_bindingTargetName = readValueString(target).toString();
    const QJsonValue index = json.value(kBindTargetIndex);
    if (!index.isNull())
        m_bindingTargetIndex = readValueString(index).toInt();
    emit bindingChanged();
    return true;
}

void ZArgument::notifyDependents()
{
    // Each step goes one page further in; the depth bound keeps bad data from recursing
    // without end.
    std::function<void(ZArgument *, int)> walk = [&walk](ZArgument *argument, int depth) {
        if (depth >= kMaxBindingDepth)
            return;
        forEachBoundArgument(argument, [&walk, depth](ZArgument *dependent) {
            emit dependent->valueChanged();
            walk(dependent, depth + 1);
        });
    };
    walk(this, 0);
}

ZArgument *ZArgument::resolveTarget() const
{
    if (m_bindingTargetName.isEmpty())
        return nullptr;
    ZPage *scope = scopePage();
    return scope ? scope->findArgument(m_bindingTargetName, m_bindingTargetIndex) : nullptr;
}

void setArgumentsEditRoot(ZEditable *editable)
{
    const QList<ZArgument *> arguments = attributeArguments(editable);
    for (ZArgument *argument : arguments)
        argument->setOwner(editable);
}

#include "moc_ZArgument.cpp"
