#pragma once

#include "document/ZAbstractSymbolElement.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QUrl>

class ZSymbolEffectGroup;

// An effect of a symbol, kept in the symbol's effect group. A used effect shows the element
// beneath it in the display chain; an unused one stays outside the item tree.
class ZEKRACORE_EXPORT ZSymbolEffect : public ZAbstractSymbolElement
{
    Q_OBJECT
    Q_PROPERTY(bool used READ used WRITE setUsed NOTIFY usedChanged)
    Q_PROPERTY(bool tranformational READ tranformational WRITE setTranformational NOTIFY
                   tranformationalChanged)
    Q_PROPERTY(bool canShapeResize READ canShapeResize WRITE setCanShapeResize NOTIFY
                   canShapeResizeChanged)
    Q_PROPERTY(QString name READ name NOTIFY initializeCompleted)
    Q_PROPERTY(QUrl icon READ icon NOTIFY initializeCompleted)

public:
    Q_INVOKABLE ZSymbolEffect();
    ~ZSymbolEffect() override;

    // A change rebuilds the owning symbol's display chain.
    bool used() const { return m_used; }
    void setUsed(bool used);
    // The effect changes the geometry of what it shows, so hit tests on the visual no longer
    // hold. Set by the template.
    bool tranformational() const { return m_tranformational; }
    void setTranformational(bool tranformational);
    bool canShapeResize() const { return m_canShapeResize; }
    void setCanShapeResize(bool canShapeResize);

    // The template's icon from the resource library.
    QUrl icon() const;

    // The group the effect is in, or null; the group sets it.
    ZSymbolEffectGroup *group() const;
    void setGroup(ZSymbolEffectGroup *group);

    // A new effect from the same template.
    ZGrabObject *createCompatibleInstance() const override;
    // The stored name, or the template's name from the resource library when that is empty.
    QString name() const override;
    // The group.
    ZNamable *parentNamable() const override;
    // Adds "used": false, written only for an unused effect; a missing key reads as used.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void initializeCompleted();
    void usedChanged();
    void tranformationalChanged();
    void canShapeResizeChanged();

private:
    bool m_used = true;
    bool m_tranformational = false;
    bool m_canShapeResize = false;
    QPointer<ZSymbolEffectGroup> m_group;
};
