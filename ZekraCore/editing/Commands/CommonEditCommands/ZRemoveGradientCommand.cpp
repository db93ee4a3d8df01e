#include "editing/Commands/CommonEditCommands/ZRemoveGradientCommand.h"

ZRemoveGradientCommand::ZRemoveGradientCommand(ZGradientModel *model, int index)
    : ZGradientStopCommand(model, model ? model->gradientAt(index) : nullptr, false)
{
    setText(QStringLiteral("删除渐变色标"));
}

ZRemoveGradientCommand::~ZRemoveGradientCommand() = default;

void ZRemoveGradientCommand::undo()
{
    putBack(false);
}

void ZRemoveGradientCommand::redo()
{
    // Only a stop that is still listed is taken (and so owned).
    takeOut(true);
}
