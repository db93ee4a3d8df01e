#pragma once

#include "runtime/ZekraCoreExport.h"

class QObject;

// An item that renders only the part of itself that the page view shows, and that a grab or an
// export switches to render whole while it draws: isFullRender() is true while only the shown
// part renders (the normal state), endFullRender() switches the item to render whole and
// beginFullRender() back. Styled shapes, vector pictures and their backgrounds, and canvases
// implement it; the grabber (ZGrabImage) and the exporters reach them through it.
class ZEKRACORE_EXPORT ZPartialRender
{
public:
    // The partial render of object; null when object is null or renders whole anyway.
    static ZPartialRender *of(QObject *object);

    virtual bool isFullRender() const = 0;
    virtual void beginFullRender() = 0;
    virtual void endFullRender() = 0;
    // Whether a copy of the item, placed outside the page view, renders whole by itself, so
    // that an object grab may render a copy in place of switching the item: true for styled
    // shapes.
    virtual bool copyRendersWhole() const { return false; }

protected:
    ZPartialRender() = default;
    // Never deleted through the interface: the item is deleted as the QObject it is.
    ~ZPartialRender() = default;
};
