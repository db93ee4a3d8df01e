#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QUndoStack>

// The history's undo stack: Qt's, plus what Qt keeps to itself. Qt sets the undo limit only
// while the stack is empty and drops the oldest commands only when a push passes the limit;
// the history changes its limit at any time and drops steps for memory, so this stack can do
// both on a stack that holds commands. Dropping deletes the oldest top-level commands and
// moves the index and the clean index down with them exactly as Qt's own limit does (the clean
// index becomes -1 when the clean command goes). It never undoes or redoes anything, so the
// document stays as it is.
class ZEKRACORE_EXPORT ZUndoStack : public QUndoStack
{
    Q_OBJECT

public:
    explicit ZUndoStack(QObject *parent = nullptr);
    ~ZUndoStack() override;

    // Sets the undo limit (0: none) at once and drops the oldest steps beyond it. While a
    // macro is open the drop waits for the macro's end, as Qt's own limit does. Returns how
    // many steps were dropped.
    int changeUndoLimit(int limit);
    // Deletes the oldest count steps (at most the closed steps below the index, and never the
    // one an open macro is being built in). Returns how many were dropped.
    int dropOldest(int count);
    // Whether a macro is being built on the stack.
    bool macroOpen() const;
    // The steps held, the macro being built not counted.
    int closedCount() const;
};
