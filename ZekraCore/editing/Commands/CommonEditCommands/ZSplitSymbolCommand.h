#pragma once

#include "document/ZSymbol.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class ZPage;

// Base of the commands that split a symbol into pieces on its page.
//
// Redo takes the source off the page, puts the pieces on and selects them; undo takes the
// pieces off and puts the source back at its z. The pieces are made by the first redo and
// reused by later ones. Both activate the selection tool. When no piece can be made the source
// stays where it is. The command owns the source while it is off the page through its redo,
// and the pieces while they are off the page.
class ZEKRACORE_EXPORT ZSplitSymbolCommand : public ZUndoCommand
{
public:
    ~ZSplitSymbolCommand() override;

    void undo() override;
    void redo() override;

    ZSymbol *source() const { return m_source.data(); }
    QList<ZSymbol *> pieces() const;

protected:
    ZSplitSymbolCommand(ZPage *page, ZSymbol *symbol);

    // Makes the pieces (into m_pieces, at m_sourceZ); false when there is nothing to split.
    virtual bool buildPieces() = 0;
    // Takes the source off the page, puts the pieces on, selects them and activates the
    // selection tool, each command in its own order: the order decides which names the new
    // pieces get beside the source's.
    virtual void swapIn(const QList<ZSymbol *> &pieces) = 0;

    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_source;
    QList<QPointer<ZSymbol>> m_pieces;
    double m_sourceZ = 0;

private:
    // True while the source is off the page through this command's redo.
    bool m_applied = false;
};
