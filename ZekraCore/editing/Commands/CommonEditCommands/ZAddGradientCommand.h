#pragma once

#include "editing/Commands/CommonEditCommands/ZGradientStopCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>

// Adds a new stop to a gradient model (which adopts it and re-sorts). The command owns the
// stop while the stop is out of the model: after undo, and also when it never got in (no
// model, or the model was gone).
class ZEKRACORE_EXPORT ZAddGradientCommand : public ZGradientStopCommand
{
public:
    // Makes the stop now, without parent. A position that is not a finite number makes no
    // stop: the command then changes nothing.
    ZAddGradientCommand(ZGradientModel *model, double position, const QColor &colour);
    ~ZAddGradientCommand() override;

    void undo() override;
    void redo() override;

    // The stop the command adds, or null.
    ZGradient *stop() const { return m_stop.data(); }
};
