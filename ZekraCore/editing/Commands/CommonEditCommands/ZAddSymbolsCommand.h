#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class ZPage;
class ZSymbol;

// Puts several free symbols on a page in one step.
//
// The constructor gives the symbols their z at once, in list order: on the design page with
// symbols selected they go just above the topmost selected symbol, spread evenly below the
// next symbol above it (or one apart when nothing is above); otherwise they go on top of the
// page, one apart. Redo appends them, undo clears the selection and takes them off again;
// while undone the command owns them.
class ZEKRACORE_EXPORT ZAddSymbolsCommand : public ZUndoCommand
{
public:
    ZAddSymbolsCommand(ZPage *page, const QList<ZSymbol *> &symbols);
    ~ZAddSymbolsCommand() override;

    void undo() override;
    void redo() override;

private:
    // The symbols that still exist, in the caller's order.
    QList<ZSymbol *> symbols() const;

    QPointer<ZPage> m_page;
    QList<QPointer<ZSymbol>> m_symbols;
};
