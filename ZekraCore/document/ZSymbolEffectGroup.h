#pragma once

#include "document/ZSerializable.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class ZSymbol;
class ZSymbolEffect;

// The ordered effects of a symbol. The group owns its effects and deletes them with itself.
// Positions count from 0; "count" is the number of effects.
class ZEKRACORE_EXPORT ZSymbolEffectGroup : public ZSerializable
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> effects READ effectObjects NOTIFY effectsChanged)
    Q_PROPERTY(QObject *lastUsedEffect READ lastUsedEffectObject NOTIFY effectsChanged)

public:
    // symbol is the owning symbol and the group's parent object.
    Q_INVOKABLE explicit ZSymbolEffectGroup(ZSymbol *symbol = nullptr);
    // Deletes every effect of the group.
    ~ZSymbolEffectGroup() override;

    // False for index < 0 or > count, a null effect or one already in the group. Otherwise
    // takes effect from the effect group of its symbol (without deleting it), inserts it at
    // index, makes its name unique in the group and rebuilds the symbol's display chain.
    bool insertEffect(int index, ZSymbolEffect *effect);
    bool appendEffect(ZSymbolEffect *effect);
    void appendEffects(const QList<ZSymbolEffect *> &effects);
    // False for a null effect or one not in the group. Otherwise takes it out of the group,
    // its symbol and the item tree, deletes it when deleteIt, and rebuilds the display chain.
    // An effect that is not deleted is handed back unchanged otherwise; the caller owns it.
    bool removeEffect(ZSymbolEffect *effect, bool deleteIt);
    // removeEffect of the first effect until none is left.
    void clearAllEffects(bool deleteThem);
    // Moves the effect at from to position to. Nothing when from == to, from is not in
    // 0..count-1 or to not in 0..count; to == count puts it last.
    void moveEffect(int from, int to);

    bool containsEffect(ZSymbolEffect *effect) const;
    int indexOfEffect(ZSymbolEffect *effect) const;
    int count() const { return m_effects.size(); }
    bool isEmpty() const { return m_effects.isEmpty(); }
    QList<ZSymbolEffect *> effects() const { return m_effects; }
    QList<QObject *> effectObjects() const;
    // The effects whose used flag is set, in order.
    QList<ZSymbolEffect *> usedEffects() const;
    ZSymbolEffect *firstUsedEffect() const;
    ZSymbolEffect *lastUsedEffect() const;
    QObject *lastUsedEffectObject() const;

    ZSymbol *symbolParent() const;
    // Records the owning symbol only; ZSymbol::setEffect calls it.
    void setSymbolParent(ZSymbol *symbol);

    // "EFFECT".
    QString name() const override;
    // The owning symbol.
    ZNamable *parentNamable() const override;
    // The effects in order.
    QList<ZNamable *> childrenNamable() const override;
    // The resources of every effect.
    bool usedResources(QSet<QUrl> &urls) override;
    // Writes "effects" (only when there is an effect) and no "name". Reading "effects" first
    // deletes the effects the group holds, then appends every effect the array yields.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void effectsChanged();

private:
    friend class ZSymbolEffect;
    // Drops an effect that is being destroyed while still in the group.
    void forgetEffect(ZSymbolEffect *effect);
    void rebuildSymbolChain();

    QList<ZSymbolEffect *> m_effects;
    QPointer<ZSymbol> m_symbolParent;
};
