#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>

#include <functional>
#include <memory>

class ZModifyCanvasRasterCommand;

// The history step of a change of a canvas's pixels that is asked for before its pixels are
// known: a bucket fill or magic eraser released before its region has come from the worker.
// Pushed at the release, it holds the change's place in the history from then on, so a step
// pushed or undone meanwhile keeps the order the user gave. The change arrives later through
// setChange(), already made on the raster.
//
// Undone before the change arrived, it first asks for it at once through the settle
// function, which waits for the region and makes the change. A change that comes to nothing
// (the region was dropped, no pixel changed) leaves no step: as the newest step it is taken off
// on the next turn of the event loop; one with newer steps above it stays obsolete, and the
// stack removes it at its next undo or redo without changing anything.
class ZEKRACORE_EXPORT ZPendingRasterStep : public ZUndoCommand
{
public:
    // settle makes the change now (and calls setChange()); gone is called from the destructor
    // while the change has not arrived, so the one who would deliver it forgets the step.
    ZPendingRasterStep(const QString &text, std::function<void()> settle,
                       std::function<void()> gone);
    ~ZPendingRasterStep() override;

    // Takes change (made on the raster already), or nothing for a change that came to
    // nothing: the step is then obsolete, and taken off the history on the next turn of the
    // event loop while it is the newest step.
    void setChange(ZModifyCanvasRasterCommand *change);
    bool hasArrived() const { return m_arrived; }
    const ZModifyCanvasRasterCommand *change() const { return m_change.get(); }

    void undo() override;
    void redo() override;
    // The pixels of the change once it has arrived; until then the step holds nothing and
    // asks to be measured again.
    qint64 heldBytes() const override;
    bool heldBytesSettled() const override { return m_arrived; }

private:
    void settle();

    std::function<void()> m_settle;
    std::function<void()> m_gone;
    std::unique_ptr<ZModifyCanvasRasterCommand> m_change;
    bool m_arrived = false;
};
