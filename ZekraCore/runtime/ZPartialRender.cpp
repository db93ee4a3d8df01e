/*
 * Casts sideways from QObject to the interface by the object's run-time type.
 */
#include "runtime/ZPartialRender.h"

#include <QObject>

ZPartialRender *ZPartialRender::of(QObject *object)
{
    return dynamic_cast<ZPartialRender *>(object);
}
