#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class ZPage;
class ZSymbol;

// Takes one symbol off its page.
//
// Redo clears the selection and detaches the symbol; undo puts it back with the z, position
// and size it had, at its place in the page's stored order. Only a symbol that redo found on the
// page is taken: for any other, both directions leave the document alone. While done the command
// owns the symbol it took out and deletes it when it is destroyed.
class ZEKRACORE_EXPORT ZRemoveSymbolCommand : public ZUndoCommand
{
public:
    ZRemoveSymbolCommand(ZPage *page, ZSymbol *symbol);
    ~ZRemoveSymbolCommand() override;

    void undo() override;
    void redo() override;
    // The removed objects with their members, estimated.
    qint64 heldBytes() const override;

private:
    QPointer<ZPage> m_page;
    // The page's stored order before redo, which undo restores.
    QList<QPointer<ZSymbol>> m_pageOrder;
    QPointer<ZSymbol> m_symbol;
    // True while the symbol is out of the page through this command's redo.
    bool m_taken = false;
};
