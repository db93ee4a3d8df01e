#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZStage;

// Takes a stage out of the document.
//
// Redo remembers the current stage index, takes the stage out and makes its neighbour
// current: the stage before it, else the one that took its place, else the main stage. Undo
// inserts it at its old index and returns to the stage that was current. Only a stage of the
// stage list is taken: for the main stage or a stage the document does not hold, both
// directions change nothing. While done the command owns the stage it took out.
class ZEKRACORE_EXPORT ZRemoveStageCommand : public ZUndoCommand
{
public:
    explicit ZRemoveStageCommand(ZStage *stage);
    ~ZRemoveStageCommand() override;

    void undo() override;
    void redo() override;
    // The removed objects with their members, estimated.
    qint64 heldBytes() const override;

private:
    QPointer<ZStage> m_stage;
    // The stage's index in the document when the command was built.
    int m_index = -2;
    // The current stage index before the last redo.
    int m_previousIndex = -2;
    // True while the stage is out of the document through this command's redo.
    bool m_taken = false;
};
