/*
 * Removes a stage as an undoable step by moving the same stage object out of the document and
 * back. The constructor fixes the index, redo takes the stage out and picks a new current index,
 * and undo reverses both. m_taken links them: unless redo really removed the stage, undo inserts
 * nothing and the destructor deletes nothing.
 */
#include "editing/Commands/CommonEditCommands/ZRemoveStageCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZHistorySteps.h"
#include "runtime/ZekraCore.h"

ZRemoveStageCommand::ZRemoveStageCommand(ZStage *stage) : m_stage(stage)
{
    setText(QStringLiteral("删除页面"));
    if (stage)
        m_index = document().indexOfStage(stage);
}

qint64 ZRemoveStageCommand::heldBytes() const
{
    return ZUndoCommand::heldBytes() + ZStepSize::ofObjectTree(m_stage);
}

ZRemoveStageCommand::~ZRemoveStageCommand()
{
    // A stage outside the document carries the index -2.
    if (m_done && m_taken && m_stage && m_stage->stageIndex() == -2)
        delete m_stage.data();
}

void ZRemoveStageCommand::undo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = false;
    if (!m_taken)
        return;
    m_taken = false;
    document().insertStage(m_index, m_stage);
    ZDesignSelection::current().setCurrentStageIndex(m_previousIndex);
}

void ZRemoveStageCommand::redo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = true;
    ZDocument &doc = document();
    if (m_index < 0 || doc.indexOfStage(m_stage) < 0)
        return;
    // Read before the removal and the index change below, as undo returns to this value.
    m_previousIndex = ZDesignSelection::current().currentStageIndex();
    doc.removeStage(m_stage, false);
    m_taken = true;
    // Removing index 2 makes 1 current; removing 0 keeps 0, now the next stage, or gives -1 when
    // no stage is left.
    if (m_index > 0)
        ZDesignSelection::current().setCurrentStageIndex(m_index - 1);
    else
        ZDesignSelection::current().setCurrentStageIndex(doc.stages().isEmpty() ? -1 : m_index);
}
