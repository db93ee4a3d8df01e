/*
 * Moves a map grid between the decoration's list and the command itself: redo() takes it out,
 * undo() puts it back at the index found at construction, and m_takenOut records which side holds
 * it, so the destructor knows whether to delete it.
 */
#include "geo/MapStage/ZRemoveMapGridCommand.h"

#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

ZRemoveMapGridCommand::ZRemoveMapGridCommand(ZMapStage *stage, ZMapGrid *grid)
    : m_mapStage(stage), m_mapGrid(grid),
      m_index(stage && grid ? stage->mapDecoration()->mapGrids().indexOf(grid) : -1)
{
    setText(QStringLiteral("删除网格"));
}

ZRemoveMapGridCommand::~ZRemoveMapGridCommand()
{
    // The grid may have been destroyed elsewhere by now; the pointer then reads null and the
    // delete does nothing.
    if (m_takenOut)
        delete m_mapGrid.data();
}

void ZRemoveMapGridCommand::undo()
{
    if (m_index < 0 || !ZCommandMerge::alive(m_mapStage, m_mapGrid))
        return;
    m_done = false;
    if (m_takenOut) {
        m_mapStage->mapDecoration()->insertMapGrid(m_index, m_mapGrid.data());
        m_takenOut = false;
    }
}

void ZRemoveMapGridCommand::redo()
{
    if (m_index < 0 || !ZCommandMerge::alive(m_mapStage, m_mapGrid))
        return;
    m_done = true;
    // Only a grid still listed is taken (and so owned).
    ZMapDecoration *decoration = m_mapStage->mapDecoration();
    if (decoration->mapGrids().contains(m_mapGrid.data())) {
        decoration->removeMapGrid(m_mapGrid.data(), false);
        m_takenOut = true;
    }
}
