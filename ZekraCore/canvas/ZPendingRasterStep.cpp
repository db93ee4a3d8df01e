#include "canvas/ZPendingRasterStep.h"

#include "editing/Commands/CommonEditCommands/ZModifyCanvasRasterCommand.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QUndoStack>

ZPendingRasterStep::ZPendingRasterStep(const QString &text, std::function<void()> settle,
                                       std::function<void()> gone)
    : m_settle(std::move(settle)), m_gone(std::move(gone))
{
    setText(text);
}

ZPendingRasterStep::~ZPendingRasterStep()
{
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
    // A step that changes nothing does not stay: on top of the history it is taken off at
    // once (the stack deletes an obsolete step as it undoes it, without undoing it), anywhere
    // else at its next undo or redo. Inside its own undo the stack takes it off after.
    setObsolete(true);
    if (m_settling || !zekraValid())
        return;
    QUndoStack *stack = history().undoStack();
    if (stack->index() > 0 && stack->command(stack->index() - 1) == this)
        stack->undo(); // deletes this
}

void ZPendingRasterStep::settle()
{
    if (m_arrived)
        return;
    // Called from the stack's undo: the change must be there before it can be taken back.
    const std::function<void()> settle = m_settle;
    m_settling = true;
    if (settle)
        settle();
    m_settling = false;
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
    if (m_change && m_done == false)
        m_change->redo();
    m_done = true;
}
