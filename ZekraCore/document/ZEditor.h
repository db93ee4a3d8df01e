#pragma once

#include "document/ZHeldSymbolElements.h"
#include "document/ZTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QString>

class ZEditable;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolFrame;

// The on-page editor of the elements of one template: a tool that the page view installs
// while the user edits one element directly on the page. One instance serves every element of
// its template; the resource library creates it, sets its template GUID and re-targets it.
//
// While a text visual, or a visual under an effect that changes its geometry, is edited, the
// editor takes the symbol's effect group and any frame other than a rectangle frame off the
// symbol and holds them as its children; uninstalling puts them back onto that same symbol.
class ZEKRACORE_EXPORT ZEditor : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(ZEditable *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QObject *currentValue READ currentValue NOTIFY targetChanged)
    Q_PROPERTY(QString guidTemplate READ guidTemplate NOTIFY guidTemplateChanged)

public:
    explicit ZEditor(QQuickItem *parent = nullptr);
    // name becomes the tool's name and its object name.
    explicit ZEditor(const QString &name, QQuickItem *parent = nullptr);
    // Elements still held for an installed edit go back to their symbol, or are deleted with
    // the editor when that symbol is gone.
    ~ZEditor() override;

    QString guidTemplate() const { return m_guidTemplate; }
    // Set by the resource library; emits guidTemplateChanged on change.
    void setGuidTemplate(const QString &guid);

    ZEditable *target() const;
    // Nothing when element is the target already; an element of another template is ignored;
    // null is always accepted. Emits targetChanged on change.
    void setTarget(ZEditable *element);
    // The target's attribute object, null without target.
    QObject *currentValue() const;

    // True when the point (in the editor's coordinates) lies in one of the target's direct
    // child items; the target item itself is not tested.
    Q_INVOKABLE bool isPointOnTarget(double x, double y) const;

    // The effect group and frame taken off a symbol for the edit under way, and that symbol;
    // null when nothing is held. A symbol saving itself while it is edited writes these too.
    ZSymbolEffectGroup *savedEffectGroup() const;
    ZSymbolFrame *savedFrame() const;
    ZSymbol *savedSymbol() const;
    // The editor that holds elements taken off symbol, or null.
    static ZEditor *editorHoldingElementsOf(const ZSymbol *symbol);

    void onInstall(ZExplorer *view) override;
    void onUninstall(ZExplorer *view) override;

signals:
    void targetChanged();
    void guidTemplateChanged();

private:
    void restoreSavedElements();

    QString m_guidTemplate;
    QPointer<ZEditable> m_target;
    // The elements taken off the target's symbol while the editor is installed.
    ZHeldSymbolElements m_saved;
    bool m_frameShown = false;
};
