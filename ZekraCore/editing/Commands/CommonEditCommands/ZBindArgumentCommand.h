#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZArgument;

// Binds an argument to a target argument at an index (a null target unbinds); undo restores
// the previous binding, or unbinds again (keeping the index the argument reported) when
// there was none. Rebinding leaves the argument's own value as it is. The done flag is not
// used.
class ZEKRACORE_EXPORT ZBindArgumentCommand : public ZUndoCommand
{
public:
    // Reads the current binding target and index now (null and -1 without an argument).
    ZBindArgumentCommand(ZArgument *argument, ZArgument *target, int index,
                         QUndoCommand *parent = nullptr);
    ~ZBindArgumentCommand() override;

    // Nothing when the argument, or a target argument that was given, is gone.
    void undo() override;
    void redo() override;

private:
    QPointer<ZArgument> m_argument;
    QPointer<ZArgument> m_target;
    QPointer<ZArgument> m_previousTarget;
    int m_index = 0;
    int m_previousIndex = -1;
    bool m_hasTarget = false;
    bool m_hasPreviousTarget = false;
};
