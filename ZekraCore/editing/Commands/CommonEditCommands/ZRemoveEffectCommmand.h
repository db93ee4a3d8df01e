#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZSymbol;
class ZSymbolEffect;

// Takes one effect out of a symbol's effect group; undo puts it back at the index it had when
// the command was built. An effect that was not in the symbol's group then (index -1) makes
// redo and undo do nothing, and is never deleted. The command owns the effect only while its
// redo has it out of the group.
class ZEKRACORE_EXPORT ZRemoveEffectCommmand : public ZUndoCommand
{
public:
    ZRemoveEffectCommmand(ZSymbol *symbol, ZSymbolEffect *effect);
    ~ZRemoveEffectCommmand() override;

    void undo() override;
    void redo() override;

    // The effect's index in the symbol's group when the command was built, or -1.
    int index() const { return m_index; }

private:
    QPointer<ZSymbolEffect> m_effect;
    QPointer<ZSymbol> m_symbol;
    int m_index = -1;
    // Redo took the effect out of the group and it has not been put back.
    bool m_takenOut = false;
};
