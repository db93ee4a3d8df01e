#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class ZPage;
class ZSymbol;

// Takes several symbols off their page in one step.
//
// Redo clears the selection, detaches the symbols that are on the page and makes the
// selection tool current; undo puts those symbols back as they were (at their places in the page's
// stored order), makes the selection tool current and selects them (replacing the selection).
// Symbols that were not on the page are left alone both ways. While done the command owns the
// symbols it took out.
class ZEKRACORE_EXPORT ZRemoveSymbolsCommand : public ZUndoCommand
{
public:
    ZRemoveSymbolsCommand(ZPage *page, const QList<ZSymbol *> &symbols);
    ~ZRemoveSymbolsCommand() override;

    void undo() override;
    void redo() override;
    // The removed objects with their members, estimated.
    qint64 heldBytes() const override;

private:
    // The symbols of list that still exist, each once, in list order.
    static QList<ZSymbol *> alive(const QList<QPointer<ZSymbol>> &list);

    QPointer<ZPage> m_page;
    // The page's stored order before redo, which undo restores.
    QList<QPointer<ZSymbol>> m_pageOrder;
    QList<QPointer<ZSymbol>> m_symbols;
    // The symbols the last redo took off the page; empty while undone.
    QList<QPointer<ZSymbol>> m_taken;
};
