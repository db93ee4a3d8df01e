#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZMapGrid;
class ZMapStage;

// Takes a map grid out of a map stage's decoration; undo puts it back at the index it had
// when the command was built. A grid that was not in the decoration then (index -1) makes
// redo and undo do nothing, and is never deleted. The command owns the grid only while its
// redo has it out of the decoration.
class ZEKRACORE_EXPORT ZRemoveMapGridCommand : public ZUndoCommand
{
public:
    ZRemoveMapGridCommand(ZMapStage *stage, ZMapGrid *grid);
    ~ZRemoveMapGridCommand() override;

    void undo() override;
    void redo() override;

    // The grid's index in the decoration when the command was built, or -1.
    int index() const { return m_index; }

private:
    QPointer<ZMapStage> m_mapStage;
    QPointer<ZMapGrid> m_mapGrid;
    int m_index = -1;
    // Redo took the grid out of the decoration and it has not been put back.
    bool m_takenOut = false;
};
