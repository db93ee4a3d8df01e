#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QRectF>

// What the item grabber (ZGrabImage) asks of an item it renders into an image file: the box
// of what it draws, the preparation before the render and a copy to render in its place. The
// document's saved scene items implement it, so the grabber reaches them without depending on
// the document model.
class ZEKRACORE_EXPORT ZGrabbable
{
public:
    // Called before the item is rendered.
    virtual void beforeGrabImage() = 0;
    // The box of the item in its own coordinates.
    virtual QRectF bbxOnSelf() const = 0;
    // A new item of the same type and content without parent item, or null.
    virtual ZGrabbable *clone() const = 0;

    // The grabbable part of item; null when item is null or no grabbable item.
    static ZGrabbable *of(QObject *item);
    // True when object is of class className or derives from it; class names are compared
    // without their namespace.
    static bool isClass(const QObject *object, const char *className);

protected:
    ZGrabbable() = default;
    // Never deleted through the interface: the item is deleted as the QObject it is.
    ~ZGrabbable() = default;
};

// qobject_cast<ZGrabbable *> of a class that lists ZGrabbable in Q_INTERFACES gives the
// object's ZGrabbable part.
Q_DECLARE_INTERFACE(ZGrabbable, "ZGrabbable")
