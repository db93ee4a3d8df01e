#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QUndoCommand>

// Moves a stage within the document's stage list (ZDocument::moveStage); undo moves it back
// from where it landed. Holds no document object, so it owns nothing and needs no done flag.
class ZEKRACORE_EXPORT ZMoveStageCommand : public QUndoCommand
{
public:
    ZMoveStageCommand(int from, int to);
    ~ZMoveStageCommand() override;

    void undo() override;
    void redo() override;

private:
    int m_from;
    int m_to;
};
