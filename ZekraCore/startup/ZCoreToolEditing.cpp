/*
 * Routes the tools' editing to the core's clipboard and to the path shape function. It is
 * installed before the clipboard is created, so a clipboard call during the engine step would end
 * the program.
 */
#include "startup/ZCoreToolEditing.h"

#include "editing/ZClipboard.h"
#include "editing/ZPathShapeSymbol.h"
#include "runtime/ZekraCore.h"

#include <QPointF>
#include <QUrl>

ZCoreToolEditing &ZCoreToolEditing::instance()
{
    static ZCoreToolEditing editing;
    return editing;
}

bool ZCoreToolEditing::copyFormat()
{
    return clipboard().copyFormat(ZClipboard::PFT_ALL);
}

bool ZCoreToolEditing::pasteFormat(const QList<ZSymbol *> &symbols)
{
    return clipboard().pasteFormat(symbols);
}

void ZCoreToolEditing::dropUrls(const QPointF &pos, const QList<QUrl> &urls)
{
    clipboard().dropUrls(pos, urls, true);
}

ZSymbol *ZCoreToolEditing::makePathShapeSymbol(const QPainterPath &outline, const QColor &fill)
{
    // The leading :: selects the free function; without it the method would call itself endlessly.
    return ::makePathShapeSymbol(outline, fill);
}
