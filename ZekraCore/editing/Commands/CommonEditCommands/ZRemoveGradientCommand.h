#pragma once

#include "editing/Commands/CommonEditCommands/ZGradientStopCommand.h"
#include "runtime/ZekraCoreExport.h"

// Takes one stop out of a gradient model; undo puts it back (the model re-sorts). The command
// owns the stop while its redo has it out of the model.
class ZEKRACORE_EXPORT ZRemoveGradientCommand : public ZGradientStopCommand
{
public:
    // The stop is the model's stop at index now; none when the index is out of range.
    ZRemoveGradientCommand(ZGradientModel *model, int index);
    ~ZRemoveGradientCommand() override;

    void undo() override;
    void redo() override;
};
