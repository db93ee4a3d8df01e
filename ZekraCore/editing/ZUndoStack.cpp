#include "editing/ZUndoStack.h"

#include <QUndoCommand>
#include <QtWidgets/private/qundostack_p.h>

#include <algorithm>

namespace {

// Qt keeps the stack's state in its private object, which every QObject holds in d_ptr.
QUndoStackPrivate *stateOf(QScopedPointer<QObjectData> &data)
{
    return static_cast<QUndoStackPrivate *>(data.data());
}

} // namespace

ZUndoStack::ZUndoStack(QObject *parent) : QUndoStack(parent) { }

ZUndoStack::~ZUndoStack() = default;

bool ZUndoStack::macroOpen() const
{
    return !static_cast<const QUndoStackPrivate *>(d_ptr.data())->macro_stack.isEmpty();
}

int ZUndoStack::closedCount() const
{
    return count() - (macroOpen() ? 1 : 0);
}

int ZUndoStack::changeUndoLimit(int limit)
{
    QUndoStackPrivate *d = stateOf(d_ptr);
    d->undo_limit = std::max(0, limit);
    if (d->undo_limit == 0 || macroOpen())
        return 0;
    int dropped = dropOldest(d->command_list.size() - d->undo_limit);
    // Still too many: the steps to redo beyond the limit go, the farthest first, as a push
    // would discard them.
    const int redoOver = d->command_list.size() - d->undo_limit;
    if (redoOver > 0) {
        const bool wasClean = isClean();
        for (int k = 0; k < redoOver; ++k)
            delete d->command_list.takeLast();
        if (d->clean_index > d->command_list.size())
            d->clean_index = -1;
        dropped += redoOver;
        emit canRedoChanged(canRedo());
        emit redoTextChanged(redoText());
        if (isClean() != wasClean)
            emit cleanChanged(isClean());
    }
    return dropped;
}

int ZUndoStack::dropOldest(int count)
{
    QUndoStackPrivate *d = stateOf(d_ptr);
    // Only steps below the index go: a dropped step above it would leave a redo that starts
    // from a state the document is not in. The index never reaches an open macro.
    count = std::min(count, d->index);
    if (count <= 0)
        return 0;

    const bool canUndoBefore = canUndo();
    const bool wasClean = isClean();
    for (int k = 0; k < count; ++k)
        delete d->command_list.takeFirst();
    d->index -= count;
    if (d->clean_index != -1) {
        if (d->clean_index < count)
            d->clean_index = -1;
        else
            d->clean_index -= count;
    }

    emit indexChanged(d->index);
    if (canUndo() != canUndoBefore)
        emit canUndoChanged(canUndo());
    emit undoTextChanged(undoText());
    if (isClean() != wasClean)
        emit cleanChanged(isClean());
    return count;
}
