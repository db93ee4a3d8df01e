#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>

class ZEditable;

// The attribute panel of the elements of one template: the property dockers show it to edit
// the attribute object of one element. One instance serves every element of its template; the
// resource library creates it, sets its template GUID and re-targets it. The panel's QML binds
// its controls to currentValue.
class ZEKRACORE_EXPORT ZAttributeEditor : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ZEditable *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QObject *currentValue READ currentValue NOTIFY targetChanged)

public:
    ZAttributeEditor();
    ~ZAttributeEditor() override;

    QString guidTemplate() const { return m_guidTemplate; }
    // Set by the resource library.
    void setGuidTemplate(const QString &guid) { m_guidTemplate = guid; }

    ZEditable *target() const;
    // Nothing when element is the target already; an element of another template is ignored;
    // null is always accepted. Emits targetChanged on change.
    void setTarget(ZEditable *element);
    // The target's attribute object, null without target.
    QObject *currentValue() const;

signals:
    void targetChanged();

private:
    QString m_guidTemplate;
    QPointer<ZEditable> m_target;
};
