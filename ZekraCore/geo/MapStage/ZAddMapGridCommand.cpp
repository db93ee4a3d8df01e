/*
 * Puts a new grid into a stage's decoration and takes it out again. The constructor only builds
 * the grid; redo() lists it. Both steps do nothing once stage or grid is gone.
 */
#include "geo/MapStage/ZAddMapGridCommand.h"

#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

ZAddMapGridCommand::ZAddMapGridCommand(ZMapStage *stage, const QString &gridType)
    : m_mapGrid(new ZMapGrid(stage, gridType)), m_mapStage(stage)
{
    setText(QStringLiteral("添加网格"));
}

ZAddMapGridCommand::~ZAddMapGridCommand()
{
    if (m_ownsGrid)
        delete m_mapGrid.data();
}

void ZAddMapGridCommand::undo()
{
    if (!ZCommandMerge::alive(m_mapStage, m_mapGrid))
        return;
    m_done = false;
    m_mapStage->mapDecoration()->removeMapGrid(m_mapGrid.data(), false);
    updateOwnership();
}

void ZAddMapGridCommand::redo()
{
    if (!ZCommandMerge::alive(m_mapStage, m_mapGrid))
        return;
    m_done = true;
    m_mapStage->mapDecoration()->appendMapGrid(m_mapGrid.data());
    updateOwnership();
}

void ZAddMapGridCommand::updateOwnership()
{
    // Ownership follows the decoration's actual list, so the destructor does not delete a grid
    // still listed there.
    m_ownsGrid = !m_mapStage->mapDecoration()->mapGrids().contains(m_mapGrid.data());
}
