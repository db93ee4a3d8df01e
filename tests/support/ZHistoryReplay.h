#pragma once

#include <QJsonObject>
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
    // The same, with numbers of the document taken as equal when they differ by at most
    // tolerance times the larger of 1 and their size: operations that turn symbols about
    // their centres recompute positions through sines and cosines, which round in the last
    // digits on the way back.
    static bool run(const QList<Edit> &edits, QString *failure, double tolerance);
    // The same, then cycles - 1 more times undoing every edit and redoing every edit, each
    // step compared with the JSON recorded in the first run: a round trip that rounds drifts
    // further with every cycle.
    static bool run(const QList<Edit> &edits, QString *failure, double tolerance, int cycles);

    // The open document as it would be saved.
    static QJsonObject documentJson();
    // Whether the open document equals expected (numbers within tolerance as above); otherwise
    // false with failure naming step and the first paths that differ.
    static bool matches(const QJsonObject &expected, const QString &step, double tolerance,
                        QString *failure);
    // The same for two documents given.
    static bool same(const QJsonObject &expected, const QJsonObject &actual, const QString &step,
                     double tolerance, QString *failure);
};
