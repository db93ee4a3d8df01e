#pragma once

#include "editing/Commands/CommonEditCommands/ZReplacedPart.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZBackground;
class ZStage;

// Replaces a stage's background (the new one may be null: none); undo puts the old one back.
// After each, when no symbol is being edited, the stage's background becomes the designer's
// edit element. The command owns each of the two backgrounds while the stage does not show
// it (read after every redo and undo): the old one while done, the new one while undone.
class ZEKRACORE_EXPORT ZModifyPageBackgroundCommand : public ZUndoCommand
{
public:
    // The old background is the stage's background now.
    ZModifyPageBackgroundCommand(ZStage *stage, ZBackground *background);
    ~ZModifyPageBackgroundCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(ZBackground *background);
    void updateOwnership();

    ZReplacedPart<ZBackground> m_backgrounds;
    QPointer<ZStage> m_stage;
};
