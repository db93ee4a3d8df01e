#pragma once

#include "view/ZTool.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class ZEditable;

// Base of the tools that create new symbols by dragging on the page. A creator made from a
// template knows the GUID of what it creates; creation tools written in QML report their
// progress through stepCreate() and completeCreate().
class ZEKRACORE_EXPORT ZCreator : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(QString guidTemplate READ guidTemplate NOTIFY guidTemplateChanged)
    Q_PROPERTY(QVariant parameter READ parameter)

public:
    explicit ZCreator(QQuickItem *parent = nullptr);
    ~ZCreator() override;

    // The template GUID of what the creator makes.
    QString guidTemplate() const { return m_guidTemplate; }
    // Writes the template GUID without notification: the resource library sets it, then the
    // parameter, and then emits guidTemplateChanged() itself.
    void setGuidTemplate(const QString &guid) { m_guidTemplate = guid; }
    // The creation parameter the resource library gave (an empty text at first).
    QVariant parameter() const { return m_parameter; }
    // Stores the creation parameter; no signal. Creators that read settings from it
    // override this.
    Q_INVOKABLE virtual void setParameter(const QVariant &parameter);

    // The element the creator works on (the symbol being created), or null.
    ZEditable *editable() const;
    Q_INVOKABLE void setEditable(ZEditable *editable);

signals:
    void guidTemplateChanged();
    void editableChanged();
    // A creation step happened (the symbol grew); args describe it.
    void stepCreate(const QVariant &args);
    // The creation is finished; args describe the result.
    void completeCreate(const QVariant &args);

protected:
    QString m_guidTemplate;
    QVariant m_parameter = QVariant(QString());
    QPointer<ZEditable> m_editable;
};
