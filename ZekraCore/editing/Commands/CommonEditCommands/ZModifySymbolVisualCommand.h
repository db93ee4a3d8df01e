#pragma once

#include "editing/Commands/CommonEditCommands/ZReplacedPart.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZSymbol;
class ZSymbolVisual;

// Replaces a symbol's visual; undo puts the old one back. May be built as the child of
// another command. The command owns each of the two visuals while the symbol does not hold
// it (read after every redo and undo): the old one while done, the new one while undone.
class ZEKRACORE_EXPORT ZModifySymbolVisualCommand : public ZUndoCommand
{
public:
    // The old visual is the symbol's visual now.
    ZModifySymbolVisualCommand(ZSymbol *symbol, ZSymbolVisual *visual,
                               QUndoCommand *parent = nullptr);
    ~ZModifySymbolVisualCommand() override;

    void undo() override;
    void redo() override;

private:
    void updateOwnership();

    QPointer<ZSymbol> m_symbol;
    ZReplacedPart<ZSymbolVisual> m_visuals;
};
