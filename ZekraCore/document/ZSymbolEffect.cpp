/*
 * Holds one effect's state and passes on its changes: switching it on or off makes the symbol
 * rebuild its display chain, while the other two flags only notify. The group link is a guarded
 * pointer that reads null once the group is gone. Icon, fallback name and compatible instances
 * come from the installed template source, looked up by template guid.
 */
#include "document/ZSymbolEffect.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZTemplateSource.h"
#include "runtime/Globals.h"

ZSymbolEffect::ZSymbolEffect() : ZAbstractSymbolElement(nullptr)
{
    setPosition(QPointF(0, 0));
    setSize(QSizeF(1, 1));
}

ZSymbolEffect::~ZSymbolEffect()
{
    // An effect deleted while still in a group leaves it, so the group never holds a freed
    // effect.
    if (m_group)
        m_group->forgetEffect(this);
}

void ZSymbolEffect::setUsed(bool used)
{
    if (used == m_used)
        return;
    // Stored before the rebuild, so code run by it that asks used() sees the new value.
    m_used = used;
    if (ZSymbol *symbol = symbolParent())
        symbol->updateVisualFrameEffect();
    emit usedChanged();
}

void ZSymbolEffect::setTranformational(bool tranformational)
{
    if (tranformational == m_tranformational)
        return;
    m_tranformational = tranformational;
    emit tranformationalChanged();
}

void ZSymbolEffect::setCanShapeResize(bool canShapeResize)
{
    if (canShapeResize == m_canShapeResize)
        return;
    m_canShapeResize = canShapeResize;
    emit canShapeResizeChanged();
}

QUrl ZSymbolEffect::icon() const
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? QUrl(library->queryIcon(guidTemplate())) : QUrl();
}

ZSymbolEffectGroup *ZSymbolEffect::group() const
{
    return m_group.data();
}

void ZSymbolEffect::setGroup(ZSymbolEffectGroup *group)
{
    // Records the link only. The group changes its own list in the same step, so calling this
    // alone would leave the two out of step.
    m_group = group;
}

ZGrabObject *ZSymbolEffect::createCompatibleInstance() const
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->createEffectByGuid(guidTemplate(), QVariant()) : nullptr;
}

QString ZSymbolEffect::name() const
{
    const QString stored = storedName();
    ZTemplateSource *library = ZTemplateSource::installed();
    // Without a template source the stored name is returned even when it is empty.
    if (!stored.isEmpty() || !library)
        return stored;
    return library->queryName(guidTemplate());
}

ZNamable *ZSymbolEffect::parentNamable() const
{
    return m_group.data();
}

bool ZSymbolEffect::onSerialize(QJsonObject &json, bool load)
{
    if (!ZEditable::onSerialize(json, load))
        return false;
    if (!load) {
        if (!m_used)
            json.insert(QStringLiteral("used"), false);
        return true;
    }
    // Goes through setUsed(), so a missing or non-boolean key switches an unused effect back on
    // and notifies.
    const QJsonValue used = json.value(QStringLiteral("used"));
    setUsed(used.isBool() ? used.toBool() : true);
    return true;
}
