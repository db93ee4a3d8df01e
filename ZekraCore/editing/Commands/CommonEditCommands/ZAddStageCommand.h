#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZStage;

// Inserts a stage into the document and designs it.
//
// Redo remembers the current stage index, inserts the stage before index (an index outside
// the stage list appends) and makes it the design page; undo takes it out again and returns
// to the stage that was current. A stage the document already holds is not inserted, and
// its undo then leaves it where it is. While undone the command owns the stage.
class ZEKRACORE_EXPORT ZAddStageCommand : public ZUndoCommand
{
public:
    ZAddStageCommand(ZStage *stage, int index);
    ~ZAddStageCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZStage> m_stage;
    int m_index;
    // The current stage index before the last redo.
    int m_previousIndex = -2;
    // True while the stage is in the document through this command's redo.
    bool m_inserted = false;
};
