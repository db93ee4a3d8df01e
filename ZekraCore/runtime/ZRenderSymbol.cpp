/*
 * Reaches the symbol interface by dynamic_cast, as it does not derive from QObject.
 */
#include "runtime/ZRenderSymbol.h"

#include <QObject>

ZRenderSymbol *ZRenderSymbol::of(QObject *object)
{
    return dynamic_cast<ZRenderSymbol *>(object);
}
