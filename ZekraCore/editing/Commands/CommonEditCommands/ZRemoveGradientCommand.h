#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZGradient;
class ZGradientModel;

// Takes one stop out of a gradient model; undo puts it back (the model re-sorts). The command
// owns the stop while its redo has it out of the model, and deletes it then in its
// destructor.
class ZEKRACORE_EXPORT ZRemoveGradientCommand : public ZUndoCommand
{
public:
    // The stop is the model's stop at index now; none when the index is out of range.
    ZRemoveGradientCommand(ZGradientModel *model, int index);
    ~ZRemoveGradientCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZGradientModel> m_model;
    QPointer<ZGradient> m_stop;
    // Redo took the stop out of the list and it has not been put back.
    bool m_takenOut = false;
};
