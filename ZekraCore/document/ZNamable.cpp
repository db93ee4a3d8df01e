#include "document/ZNamable.h"

#include "document/ZNameIndex.h"
#include "document/ZPropertyEditState.h"

#include <QJsonValue>

ZNamable::ZNamable() = default;
ZNamable::~ZNamable() = default;

QString ZNamable::name() const
{
    return m_name;
}

ZNamable *ZNamable::parentNamable() const
{
    return nullptr;
}

QList<ZNamable *> ZNamable::childrenNamable() const
{
    return {};
}

bool ZNamable::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        json.insert(QStringLiteral("name"), m_name);
        return true;
    }
    // A loaded name is taken as stored: the file was unique when it was saved, and renaming
    // here would break references by name. A name of another JSON type clears it.
    const QJsonValue value = json.value(QStringLiteral("name"));
    if (value.isString()) {
        m_name = value.toString();
        registerNameIndex(m_name);
    } else {
        m_name.clear();
    }
    return true;
}

void ZNamable::onNameChanged() { }

QString ZNamable::uniqueName(const QString &candidate) const
{
    const ZNamable *parent = parentNamable();
    if (!parent)
        return candidate;
    const QList<ZNamable *> siblings = parent->childrenNamable();
    for (const ZNamable *sibling : siblings) {
        if (sibling == this || !sibling)
            continue;
        if (sibling->name() == candidate)
            return nextUniqueName(candidate);
    }
    return candidate;
}

void ZNamable::setName(const QString &name)
{
    applyName(uniqueName(name));
}

void ZNamable::setName(const QString &name, QSet<QString> &siblingNames)
{
    const QString result =
        parentNamable() && siblingNames.contains(name) ? nextUniqueName(name) : name;
    applyName(result);
    siblingNames.insert(this->name());
}

void ZNamable::applyName(const QString &result)
{
    if (this->name() == result && m_name == result)
        return;
    m_name = result;
    registerNameIndex(result);
    onNameChanged();
}

namespace {

// A name is made unique when it is set: redo after undo sets the name that came out the first
// time, so undo and redo do not count it up.
class ZNameEditState : public ZPropertyEditState
{
public:
    bool keepsValueSet() const override { return true; }
};

} // namespace

std::unique_ptr<ZPropertyEditState> ZNamable::propertyEditState(const QByteArray &property)
{
    if (property == "name")
        return std::make_unique<ZNameEditState>();
    return nullptr;
}
