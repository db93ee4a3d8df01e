/*
 * Keeps the ordered effects of a symbol and keeps the list, each effect's link to its group and
 * the symbol's display chain in step. Inserting, removing and moving change the list first, then
 * rebuild the chain and then emit effectsChanged, so listeners meet the finished state. Clearing
 * and loading are built from those same insert and remove steps. An effect destroyed from
 * elsewhere reports itself through forgetEffect().
 */
#include "document/ZSymbolEffectGroup.h"

#include "document/ZDesignSelection.h"
#include "document/ZGrabObject.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolVisual.h"
#include "runtime/Globals.h"

#include <QJsonArray>

namespace {
QObject *ownerObject(ZSymbol *symbol)
{
    return symbol;
}
} // namespace

ZSymbolEffectGroup::ZSymbolEffectGroup(ZSymbol *symbol)
    : ZSerializable(ownerObject(symbol)), m_symbolParent(symbol)
{ }

ZSymbolEffectGroup::~ZSymbolEffectGroup()
{
    // Runs while the list still exists. If the symbol deletes the group as a child object,
    // m_symbolParent already reads null by then, so no rebuild is asked of a symbol that is being
    // destroyed.
    clearAllEffects(true);
}

bool ZSymbolEffectGroup::insertEffect(int index, ZSymbolEffect *effect)
{
    // An index equal to the size appends. An effect already in the list is refused, so leaving a
    // previous group below cannot shift the positions here and index stays valid.
    if (index < 0 || index > m_effects.size() || !effect || m_effects.contains(effect))
        return false;
    // An effect is in one group at most: it leaves its symbol's group (or any other) first.
    if (ZSymbolEffectGroup *previous = effect->group())
        previous->removeEffect(effect, false);
    m_effects.insert(index, effect);
    effect->setGroup(this);
    rebuildSymbolChain();
    // The name is set again only now, because the effect must be in the list and linked to this
    // group before its name can be made unique among its siblings.
    effect->setName(effect->name());
    emit effectsChanged();
    return true;
}

bool ZSymbolEffectGroup::appendEffect(ZSymbolEffect *effect)
{
    return insertEffect(m_effects.size(), effect);
}

void ZSymbolEffectGroup::appendEffects(const QList<ZSymbolEffect *> &effects)
{
    // A null or already contained effect is skipped and the rest still go in. Each insertion
    // rebuilds and notifies by itself, so three new effects give three effectsChanged signals.
    for (ZSymbolEffect *effect : effects)
        insertEffect(m_effects.size(), effect);
}

bool ZSymbolEffectGroup::removeEffect(ZSymbolEffect *effect, bool deleteIt)
{
    if (!effect || !m_effects.contains(effect))
        return false;
    m_effects.removeOne(effect);
    // With the link cleared, the effect's destructor does not call forgetEffect() if it is deleted
    // below, so the removal causes one rebuild and one signal from here.
    effect->setGroup(nullptr);
    effect->assignSymbolParent(nullptr);
    effect->setParentItem(nullptr);
    // A removed effect no longer shows the element beneath it: an effect that hides its
    // source while it draws it (as a filter does) would otherwise keep it hidden.
    effect->setSource(nullptr);
    // Editing moves on to the last remaining effect, or to the symbol's visual.
    if (ZDesignSelection *designer = ZDesignSelection::installed()) {
        ZEditable *next = m_effects.isEmpty() ? nullptr : m_effects.last();
        if (!next && m_symbolParent)
            next = m_symbolParent->visual();
        designer->replaceEditElement(effect, next);
    }
    // Deletion waits until here because the calls above, including the swap in the selection,
    // still use the effect.
    if (deleteIt)
        delete effect;
    rebuildSymbolChain();
    emit effectsChanged();
    return true;
}

void ZSymbolEffectGroup::clearAllEffects(bool deleteThem)
{
    // Each pass takes an effect straight from the list, so removeEffect() accepts it and the list
    // shrinks by one until the loop ends. Every pass also rebuilds the chain and emits
    // effectsChanged.
    while (!m_effects.isEmpty())
        removeEffect(m_effects.first(), deleteThem);
}

void ZSymbolEffectGroup::moveEffect(int from, int to)
{
    const int count = m_effects.size();
    if (from == to || from < 0 || from >= count || to < 0 || to > count)
        return;
    // The target counts in the list after the effect was taken out. With A, B, C, moving 0 to 1
    // gives B, A, C; moving 0 to 3 is cut to 2 and gives B, C, A. Moving the last effect to count
    // leaves the order as it was but still rebuilds and notifies.
    ZSymbolEffect *effect = m_effects.takeAt(from);
    // Positions at or past the end of the shortened list put the effect last.
    m_effects.insert(qMin(to, m_effects.size()), effect);
    rebuildSymbolChain();
    emit effectsChanged();
}

bool ZSymbolEffectGroup::containsEffect(ZSymbolEffect *effect) const
{
    return effect && m_effects.contains(effect);
}

int ZSymbolEffectGroup::indexOfEffect(ZSymbolEffect *effect) const
{
    // Gives -1 for an effect that is not in the group.
    return m_effects.indexOf(effect);
}

QList<QObject *> ZSymbolEffectGroup::effectObjects() const
{
    QList<QObject *> objects;
    for (ZSymbolEffect *effect : m_effects)
        objects.append(effect);
    return objects;
}

QList<ZSymbolEffect *> ZSymbolEffectGroup::usedEffects() const
{
    QList<ZSymbolEffect *> used;
    for (ZSymbolEffect *effect : m_effects) {
        if (effect->used())
            used.append(effect);
    }
    return used;
}

ZSymbolEffect *ZSymbolEffectGroup::firstUsedEffect() const
{
    for (ZSymbolEffect *effect : m_effects) {
        if (effect->used())
            return effect;
    }
    return nullptr;
}

ZSymbolEffect *ZSymbolEffectGroup::lastUsedEffect() const
{
    // Searches backwards, so with A used, B used and C unused the result is B. Null means that the
    // group is empty or has no used effect.
    for (int i = m_effects.size() - 1; i >= 0; --i) {
        if (m_effects.at(i)->used())
            return m_effects.at(i);
    }
    return nullptr;
}

QObject *ZSymbolEffectGroup::lastUsedEffectObject() const
{
    return lastUsedEffect();
}

ZSymbol *ZSymbolEffectGroup::symbolParent() const
{
    return m_symbolParent.data();
}

void ZSymbolEffectGroup::setSymbolParent(ZSymbol *symbol)
{
    m_symbolParent = symbol;
}

QString ZSymbolEffectGroup::name() const
{
    return QStringLiteral("EFFECT");
}

ZNamable *ZSymbolEffectGroup::parentNamable() const
{
    return m_symbolParent.data();
}

QList<ZNamable *> ZSymbolEffectGroup::childrenNamable() const
{
    QList<ZNamable *> children;
    for (ZSymbolEffect *effect : m_effects)
        children.append(effect);
    return children;
}

bool ZSymbolEffectGroup::usedResources(QSet<QUrl> &urls)
{
    // The effects add to one shared set, so a url used by two of them appears once.
    for (ZSymbolEffect *effect : m_effects)
        effect->usedResources(urls);
    return true;
}

bool ZSymbolEffectGroup::onSerialize(QJsonObject &json, bool load)
{
    const QString key = QStringLiteral("effects");
    if (!load) {
        if (m_effects.isEmpty())
            return true;
        QJsonArray effects;
        for (ZSymbolEffect *effect : m_effects) {
            QJsonObject object;
            if (effect->onSerialize(object, false))
                effects.append(object);
        }
        json.insert(key, effects);
        return true;
    }
    // The group's own effects are replaced, so they are deleted rather than dropped.
    clearAllEffects(true);
    // A missing key or a value that is not an array reads as an empty array. This matches saving,
    // which writes no key for an empty group.
    const QJsonArray effects = json.value(key).toArray();
    for (const QJsonValue &value : effects) {
        if (!value.isObject())
            continue;
        QJsonObject object = value.toObject();
        ZGrabObject *item = ZGrabObject::loadFromJson(object);
        ZSymbolEffect *effect = qobject_cast<ZSymbolEffect *>(item);
        // The entry gave no object or one that is not an effect. Deleting null does nothing, and
        // later entries close the gap: valid, invalid, valid ends up at positions 0 and 1.
        if (!effect) {
            delete item;
            continue;
        }
        appendEffect(effect);
    }
    return true;
}

void ZSymbolEffectGroup::forgetEffect(ZSymbolEffect *effect)
{
    // The effect is inside its destructor, so only its pointer is compared and none of its methods
    // are called, unlike in removeEffect(). An effect no longer in the list causes no rebuild or
    // signal.
    if (!m_effects.removeOne(effect))
        return;
    rebuildSymbolChain();
    emit effectsChanged();
}

void ZSymbolEffectGroup::rebuildSymbolChain()
{
    // A group with no symbol, or whose symbol is gone, changes only its own list.
    if (m_symbolParent)
        m_symbolParent->updateVisualFrameEffect();
}

#include "moc_ZSymbolEffectGroup.cpp"
