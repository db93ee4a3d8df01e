/*
 * Builds one colour stop up front and passes it to the base class, whose putBack and takeOut carry
 * redo and undo.
 */
#include "editing/Commands/CommonEditCommands/ZAddGradientCommand.h"

#include <cmath>

// A NaN or infinite position passes null instead.
ZAddGradientCommand::ZAddGradientCommand(ZGradientModel *model, double position,
                                         const QColor &colour)
    : ZGradientStopCommand(
          model, std::isfinite(position) ? new ZGradient(position, colour) : nullptr, true)
{
    setText(QStringLiteral("添加渐变色标"));
}

ZAddGradientCommand::~ZAddGradientCommand() = default;

void ZAddGradientCommand::undo()
{
    takeOut(false);
}

void ZAddGradientCommand::redo()
{
    putBack(true);
}
