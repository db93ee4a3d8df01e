/*
 * Turns a request to add or remove a map grid into one command pushed onto the history, once the
 * request's arguments pass a check. A refused request logs a warning, pushes nothing and returns
 * false.
 */
#include "geo/MapStage/ZMapGridOperations.h"

#include "editing/ZHistory.h"
#include "geo/MapStage/ZAddMapGridCommand.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZRemoveMapGridCommand.h"

namespace {

// Logs why an edit changed nothing; false, for the edit to return.
bool refuse(const char *operation, const char *reason)
{
    qCWarning(lcZekraHistory, "%s: %s", operation, reason);
    return false;
}

} // namespace

ZMapGridOperations::ZMapGridOperations(ZHistory &history) : m_history(history) { }

bool ZMapGridOperations::addMapGrid(ZMapStage *ms, const QString &gridType)
{
    if (!ms)
        return refuse("addMapGrid", "no map stage");
    m_history.addCommand(new ZAddMapGridCommand(ms, gridType));
    return true;
}

bool ZMapGridOperations::removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid)
{
    // Tested left to right, so the stage and its decoration are known to exist before the grid
    // list is searched; another stage's grid is refused.
    if (!ms || !mapGrid || !ms->mapDecoration() ||
        !ms->mapDecoration()->mapGrids().contains(mapGrid))
        return refuse("removeMapGrid", "the grid is not in the map stage's decoration");
    m_history.addCommand(new ZRemoveMapGridCommand(ms, mapGrid));
    return true;
}
