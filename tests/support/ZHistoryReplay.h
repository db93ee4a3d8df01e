#pragma once

#include <QList>
#include <QString>

#include <functional>

// Checks that the history's undo and redo bring the document back exactly.
//
// Each edit must add exactly one undo step to history() (one command, or one macro). The
// replay runs the edits in order and records the document's JSON before the first and after
// each one; then it undoes them one at a time, comparing the document with the JSON recorded
// before the undone edit, and redoes them one at a time, comparing with the JSON recorded
// after it. The edits must fit within the undo limit.
class ZHistoryReplay
{
public:
    using Edit = std::function<void()>;

    // True when every step matched; otherwise false with the first mismatch described in
    // failure.
    static bool run(const QList<Edit> &edits, QString *failure);
};
