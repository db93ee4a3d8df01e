#pragma once

#include "document/ZTool.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class ZCreatorOption;
class ZEditable;

// Base of the tools with which the user draws a new symbol of one template. The resource
// library hands out the creator of a template (one object per creator QML file) and writes
// the template's GUID and creation parameter into it; the page view installs it. A creator
// never adds symbols itself: it reports the steps of a creation through stepCreate() and its
// end through completeCreate(), and the designer turns them into the new symbol's visual, the
// symbol and one undo step. The creators of the templates are QML objects deriving from
// "ZCreator"; the smart creators and the military creator derive from it in C++.
class ZEKRACORE_EXPORT ZCreator : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(QVariant parameter READ parameter)
    Q_PROPERTY(ZCreatorOption *option READ option WRITE setOption NOTIFY optionChanged)
    Q_PROPERTY(QString guidTemplate READ guidTemplate NOTIFY guidTemplateChanged)

public:
    // For QML, which makes its creators without arguments.
    explicit ZCreator(QQuickItem *parent = nullptr);
    // As ZTool: a creator left without QObject parent is given the engine object.
    explicit ZCreator(const QString &name, QQuickItem *parent = nullptr);
    ~ZCreator() override;

    // The template GUID of what the creator makes; empty at first.
    Q_INVOKABLE QString guidTemplate() const { return m_guidTemplate; }
    // Writes the template GUID without notification: the resource library sets it, then the
    // parameter, and then emits guidTemplateChanged() itself.
    void setGuidTemplate(const QString &guid) { m_guidTemplate = guid; }

    // The creation parameter the resource library gave (an empty text at first).
    QVariant parameter() const { return m_parameter; }
    // Stores the creation parameter; no signal. Creators that read settings from it replace
    // it.
    Q_INVOKABLE virtual void setParameter(const QVariant &parameter);

    // The element being created (the new symbol's visual), set by the designer at the first
    // step of a creation and forgotten when the creator is uninstalled; null otherwise. Not
    // owned: an element deleted meanwhile reads as null.
    Q_INVOKABLE ZEditable *editable() const;
    // Stores a different element; no signal.
    Q_INVOKABLE void setEditable(ZEditable *editable);

    // The template's settings object, or null. Not owned (the resource library keeps it): one
    // deleted meanwhile reads as null.
    ZCreatorOption *option() const;
    // Stores a different object and emits optionChanged(); the same object changes nothing.
    void setOption(ZCreatorOption *option);

    // A right press reaches the creator: no context menu opens over the page while drawing.
    bool useRightButton() override;
    // Installs the tool as ZTool does; drawing starts with an empty selection.
    void onInstall(ZExplorer *view) override;
    // Uninstalls the tool as ZTool does and forgets the element being created.
    void onUninstall(ZExplorer *view) override;

signals:
    // A creation step happened (the symbol grew); args are the arguments of the template's
    // visual.
    void stepCreate(const QVariant &args);
    // The creation is finished; args are the visual's final arguments. A map whose
    // "repeatTool" is true keeps the creator installed for the next symbol.
    void completeCreate(const QVariant &args);
    void optionChanged();
    void guidTemplateChanged();

protected:
    QString m_guidTemplate;
    QVariant m_parameter = QVariant(QString());
    QPointer<ZEditable> m_editable;
    QPointer<ZCreatorOption> m_option;
};
