#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZSymbol;
class ZSymbolEffect;
class ZSymbolEffectGroup;

// Adds a new effect to a symbol, right after a reference effect of its effect group (at the
// end when the reference is null or not in the group). A symbol without a group gets a new
// one holding the effect; undo takes the effect out again and leaves that group, emptied, on
// the symbol, where the next redo fills it.
//
// Ownership is read from the symbol after every redo and undo: the command owns the effect
// while it is in no effect group of the symbol (undone, or refused because the symbol is over
// the size limit), and the group it made while the symbol has not taken it.
class ZEKRACORE_EXPORT ZAddEffectCommand : public ZUndoCommand
{
public:
    ZAddEffectCommand(ZSymbol *symbol, ZSymbolEffect *effect, ZSymbolEffect *reference);
    ~ZAddEffectCommand() override;

    void undo() override;
    void redo() override;

private:
    void updateOwnership();

    QPointer<ZSymbol> m_symbol;
    QPointer<ZSymbolEffect> m_effect;
    QPointer<ZSymbolEffect> m_reference;
    // The group made by a redo for a symbol that had none.
    QPointer<ZSymbolEffectGroup> m_group;
    bool m_ownsEffect = false;
    bool m_ownsGroup = false;
};
