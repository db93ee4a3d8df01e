/*
 * Inserts a stage into the current document and switches the design page to it, recording on each
 * redo what undo needs: the stage index that was current and whether the insertion took place.
 */
#include "editing/Commands/CommonEditCommands/ZAddStageCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"

ZAddStageCommand::ZAddStageCommand(ZStage *stage, int index) : m_stage(stage), m_index(index)
{
    setText(QStringLiteral("添加页面"));
}

ZAddStageCommand::~ZAddStageCommand()
{
    // A stage outside the document carries the index -2.
    if (!m_done && m_stage && m_stage->stageIndex() == -2)
        delete m_stage.data();
}

void ZAddStageCommand::undo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = false;
    if (m_inserted)
        document().removeStage(m_stage, false);
    m_inserted = false;
    // The index was read before the insertion, so it fits the stage list only after the removal
    // above.
    ZDesignSelection::current().setCurrentStageIndex(m_previousIndex);
}

void ZAddStageCommand::redo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = true;
    m_previousIndex = ZDesignSelection::current().currentStageIndex();
    m_inserted = document().insertStage(m_index, m_stage);
    ZDesignSelection::current().setDesignPage(m_stage);
}
