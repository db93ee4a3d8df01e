#include "canvas/ZPendingRasterStep.h"

#include "canvas/ZModifyCanvasRasterCommand.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QSet>
#include <QTimer>
#include <QUndoStack>

namespace {
// The steps that exist: a step taken off later is looked up here first, so a step deleted
// meanwhile is never touched.
QSet<const ZPendingRasterStep *> &liveSteps()
{
    static QSet<const ZPendingRasterStep *> steps;
    return steps;
}

// Takes step off the history when it is still there, obsolete and the newest step: the stack
// deletes an obsolete step as it undoes it, without undoing it.
void takeOff(const ZPendingRasterStep *step)
{
    if (!liveSteps().contains(step) || !step->isObsolete() || !zekraValid() || !history().canUndo())
        return;
    QUndoStack *stack = history().undoStack();
    if (stack->command(stack->index() - 1) == step)
        stack->undo();
}
} // namespace

ZPendingRasterStep::ZPendingRasterStep(const QString &text, std::function<void()> settle,
                                       std::function<void()> gone)
    : m_settle(std::move(settle)), m_gone(std::move(gone))
{
    setText(text);
    liveSteps().insert(this);
}

ZPendingRasterStep::~ZPendingRasterStep()
{
    liveSteps().remove(this);
    if (!m_arrived && m_gone)
        m_gone();
}

void ZPendingRasterStep::setChange(ZModifyCanvasRasterCommand *change)
{
    m_arrived = true;
    m_settle = nullptr;
    m_gone = nullptr;
    m_change.reset(change);
    if (m_change) {
        // The change is made: its first redo, which only notes that, is over.
        m_change->redo();
        return;
    }
    // A step that changes nothing does not stay. The change may come in the middle of an
    // operation of the history (its own undo, a save, a tool change an undo makes), so it is
    // taken off on the next turn of the event loop; undone or redone before, the stack takes
    // it off then.
    setObsolete(true);
    if (!zekraValid())
        return;
    const ZPendingRasterStep *self = this;
    QTimer::singleShot(0, &history(), [self] { takeOff(self); });
}

void ZPendingRasterStep::settle()
{
    if (m_arrived)
        return;
    // Called from the stack's undo: the change must be there before it can be taken back.
    const std::function<void()> settle = m_settle;
    if (settle)
        settle();
    if (!m_arrived) {
        // Nothing came: whoever would have delivered the change forgets the step.
        if (m_gone)
            m_gone();
        setChange(nullptr);
    }
}

void ZPendingRasterStep::undo()
{
    settle();
    if (m_change)
        m_change->undo();
    m_done = false;
}

void ZPendingRasterStep::redo()
{
    if (!m_arrived) {
        // Pushed: the change comes later.
        m_done = true;
        return;
    }
    if (m_change && !m_done)
        m_change->redo();
    m_done = true;
}

qint64 ZPendingRasterStep::heldBytes() const
{
    return ZUndoCommand::heldBytes() + (m_change ? m_change->heldBytes() : 0);
}
