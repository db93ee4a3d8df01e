#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>

class QObject;

// What the grabber (ZGrabImage) asks of a page of the document while it prepares a render: its
// symbols, whether it is a document's stage, and its background. The document's pages
// implement it.
class ZEKRACORE_EXPORT ZRenderPage
{
public:
    // The render page of object; null when object is null or no page.
    static ZRenderPage *of(QObject *object);

    // The page's symbols, topmost first.
    virtual QList<QObject *> renderSymbols() const = 0;
    // True for a document's stage, false for the page of a group.
    virtual bool isStage() const = 0;
    // The stage's background; null for a page without one.
    virtual QObject *renderBackground() const = 0;

protected:
    ZRenderPage() = default;
    // Never deleted through the interface: the page is deleted as the QObject it is.
    ~ZRenderPage() = default;
};
