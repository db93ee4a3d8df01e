#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QPointer>

class ZGradient;
class ZGradientModel;

// Adds a new stop to a gradient model (which adopts it and re-sorts). The command owns the
// stop while the stop is out of the model: after undo, and also when it never got in (no
// model, or the model was gone); it deletes it then in its destructor.
class ZEKRACORE_EXPORT ZAddGradientCommand : public ZUndoCommand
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

private:
    QPointer<ZGradientModel> m_model;
    QPointer<ZGradient> m_stop;
    // The stop is out of every model's list and nobody else holds it.
    bool m_owned = true;
};
