#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>
#include <QString>

class ZPage;
class ZSymbol;

// Gathers symbols of a page into one component: a new group symbol whose visual is a new
// page holding them.
//
// The constructor builds the group once: a symbol named as a new group among the page's
// symbols ("组合1", or "组合3" beside "组合1" and "组合2") at the z of the topmost of the
// symbols, whose page carries the given blender. Redo clears the selection, moves the
// symbols (lowest z first) onto the group page, puts the group on the page and selects it.
// Undo leaves the group if it is being designed, takes the group off the page, gives the
// symbols back to the page with the z they had, at their places in the page's stored order,
// and selects them. While undone the command
// owns the group symbol (and with it the group page); the symbols themselves are the
// document's in both states.
class ZEKRACORE_EXPORT ZSymbolGroupCommand : public ZUndoCommand
{
public:
    ZSymbolGroupCommand(ZPage *page, const QList<ZSymbol *> &symbols, const QString &blenderGuid);
    ~ZSymbolGroupCommand() override;

    void undo() override;
    void redo() override;

private:
    // The gathered symbols that still exist, lowest z first.
    QList<ZSymbol *> children() const;
    // The group symbol's page, or null.
    ZPage *groupPage() const;

    QString m_blenderGuid;
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_group;
    // The symbols by ascending z, and their z values on the page in the same order.
    QList<QPointer<ZSymbol>> m_children;
    QList<double> m_zValues;
    // The page's stored order before redo, which undo restores.
    QList<QPointer<ZSymbol>> m_pageOrder;
};
