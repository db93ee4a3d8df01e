#pragma once

#include "editing/Commands/CommonEditCommands/ZReplacedPart.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZSymbol;
class ZSymbolEffectGroup;

// Replaces a symbol's whole effect group (the new one may be null: no effects); undo puts the
// old one back (null: none).
//
// Ownership is read from the symbol after every redo and undo: the command owns each of the
// two groups while the symbol does not hold it. A symbol over the size limit refuses the new
// group, so the old one stays on it even though the command counts as done; the command then
// keeps the new group and never deletes the old one. Undo puts the old group back without the
// size limit, so it never leaves the old group without owner.
class ZEKRACORE_EXPORT ZModifySymbolEffectCommand : public ZUndoCommand
{
public:
    // The old group is the symbol's group now.
    ZModifySymbolEffectCommand(ZSymbol *symbol, ZSymbolEffectGroup *group);
    ~ZModifySymbolEffectCommand() override;

    void undo() override;
    void redo() override;

private:
    void updateOwnership();

    ZReplacedPart<ZSymbolEffectGroup> m_groups;
    QPointer<ZSymbol> m_symbol;
};
