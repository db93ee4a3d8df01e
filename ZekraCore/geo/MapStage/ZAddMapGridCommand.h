#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "geo/MapStage/ZMapGrid.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QString>

class ZMapStage;

// Adds a new map grid to the end of a map stage's decoration; undo takes it out again. The
// command makes the grid and owns it while the decoration does not list it.
class ZEKRACORE_EXPORT ZAddMapGridCommand : public ZUndoCommand
{
public:
    // gridType: "Graticule", "Kilometer" or "IndexGrid".
    ZAddMapGridCommand(ZMapStage *stage, const QString &gridType);
    ~ZAddMapGridCommand() override;

    void undo() override;
    void redo() override;

    ZMapGrid *mapGrid() const { return m_mapGrid.data(); }

private:
    void updateOwnership();

    QPointer<ZMapGrid> m_mapGrid;
    QPointer<ZMapStage> m_mapStage;
    bool m_ownsGrid = true;
};
