#pragma once

#include "editing/ZHistoryServices.h"
#include "runtime/ZekraCoreExport.h"

class ZHistory;

// The history's edits of map sheets, installed on the history at start-up: the grids of a map
// stage's decoration, each one undo step.
class ZEKRACORE_EXPORT ZMapGridOperations : public ZHistoryMapService
{
public:
    // Pushes onto history, which outlives this service.
    explicit ZMapGridOperations(ZHistory &history);
    ZMapGridOperations(const ZMapGridOperations &) = delete;
    ZMapGridOperations &operator=(const ZMapGridOperations &) = delete;

    bool addMapGrid(ZMapStage *ms, const QString &gridType) override;
    bool removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid) override;

private:
    ZHistory &m_history;
};
