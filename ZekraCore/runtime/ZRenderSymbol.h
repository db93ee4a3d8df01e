#pragma once

#include "runtime/ZekraCoreExport.h"

class QObject;

// What the grabber (ZGrabImage) asks of a symbol of the document while it prepares a render:
// its visual and how many effects its effect group holds. The document's symbols implement it.
class ZEKRACORE_EXPORT ZRenderSymbol
{
public:
    // The render symbol of object; null when object is null or no symbol.
    static ZRenderSymbol *of(QObject *object);

    // The symbol's visual, or null.
    virtual QObject *renderVisual() const = 0;
    // The number of effects in the symbol's effect group; 0 without a group.
    virtual int renderEffectCount() const = 0;

protected:
    ZRenderSymbol() = default;
    // Never deleted through the interface: the symbol is deleted as the QObject it is.
    ~ZRenderSymbol() = default;
};
