#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZPage;
class ZSymbol;

// Puts one free symbol on a page, on top of the page's symbols.
//
// The constructor gives the symbol its z at once (the page's topLayerZ()), so redo only
// appends it and every redo brings it back at the same place. Undo clears the selection and
// takes the symbol off the page again; while undone the command owns the symbol and deletes
// it when it is destroyed.
class ZEKRACORE_EXPORT ZAddSymbolCommand : public ZUndoCommand
{
public:
    ZAddSymbolCommand(ZPage *page, ZSymbol *symbol);
    ~ZAddSymbolCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_symbol;
};
