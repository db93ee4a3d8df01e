#pragma once

#include "document/ZEditable.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>

class ZPage;

// The item drawn behind the symbols of a stage, made by the resource library from a
// background template and saved as "BACKGROUND:<template GUID>". The stage that installs a
// background becomes its parent item; it emits enter() when installed and leave() when taken
// off, so a background that follows the page view does so only while it is shown.
class ZEKRACORE_EXPORT ZBackground : public ZEditable
{
    Q_OBJECT
    Q_PROPERTY(ZPage *page READ page)
    Q_PROPERTY(QString templateName READ templateName NOTIFY templateNameChanged)

public:
    Q_INVOKABLE explicit ZBackground(QQuickItem *parent = nullptr);
    ~ZBackground() override;

    // The parent item when it is a page (the stage the background is installed on), else null.
    ZPage *page() const;
    // The display name of the background's template; empty without template GUID.
    QString templateName() const;

    // A new background from the same template, or null when the library cannot build it.
    ZGrabObject *createCompatibleInstance() const override;
    // Every background is named "BACKGROUND".
    QString name() const override;

signals:
    void enter();
    void leave();
};
