#include "editing/ZClipboard.h"

#include "editing/ZDesigner.h"
#include "runtime/Globals.h"

ZClipboard::ZClipboard(QObject *parent) : QObject(parent) { }
ZClipboard::~ZClipboard() = default;

// Formats --------------------------------------------------------------------------------------

bool ZClipboard::copyFormat(ZClipboard::ZPasteFormatType)
{
    if (!g_designer)
        return false;
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    return !selection.isEmpty() && selection.first() != nullptr;
}

bool ZClipboard::pasteFormat(const QList<ZSymbol *> &)
{
    return false;
}
