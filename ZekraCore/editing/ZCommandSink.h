#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QtGlobal>

class QString;
class QUndoCommand;

// Where the history's edit operations (ZAttributeOperations, ZShapeOperations,
// ZSymbolOperations) put the commands they build: the undo history as those operations see it.
// The history implements it and owns the operations, which know only this, so that the history
// and its operations do not depend on each other's headers.
class ZEKRACORE_EXPORT ZCommandSink
{
public:
    virtual ~ZCommandSink() = default;

    // Pushes the command (not null); the stack runs its redo() and owns it from now on.
    virtual void addCommand(QUndoCommand *command) = 0;
    // Commands pushed so far: an operation compares it to tell whether it changed anything.
    virtual quint64 pushCount() const = 0;
    // Whether the stack holds steps above its index, which the next push drops.
    virtual bool hasRedoSteps() const = 0;
    // Groups the commands pushed until endMacro() into one step named text and sets the
    // in-macro flag while it is open.
    virtual void beginMacro(const QString &text) = 0;
    virtual void endMacro() = 0;
    // A macro like beginMacro()'s that leaves the in-macro flag alone, for operations that
    // group their own commands.
    virtual void beginOwnMacro(const QString &text) = 0;
    virtual void closeOwnMacro() = 0;
};
