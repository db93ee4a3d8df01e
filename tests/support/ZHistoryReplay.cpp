#include "ZHistoryReplay.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

QJsonObject documentJson()
{
    QJsonObject json;
    document().onSerialize(json, false);
    return json;
}

QString compact(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

bool fail(QString *failure, const QString &text)
{
    if (failure)
        *failure = text;
    return false;
}

bool matches(const QJsonObject &expected, QString *failure, const QString &step)
{
    const QJsonObject actual = documentJson();
    if (actual == expected)
        return true;
    return fail(failure,
                step + QStringLiteral(": the document differs.\nexpected: ") + compact(expected)
                    + QStringLiteral("\nactual:   ") + compact(actual));
}

} // namespace

bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure)
{
    ZHistory &h = history();
    QUndoStack *stack = h.undoStack();
    if (edits.size() > stack->undoLimit() && stack->undoLimit() > 0)
        return fail(failure, QStringLiteral("%1 edits do not fit in the undo limit of %2")
                                 .arg(edits.size())
                                 .arg(stack->undoLimit()));

    // states[k] is the document after the first k edits.
    QList<QJsonObject> states { documentJson() };
    for (int k = 0; k < edits.size(); ++k) {
        const int before = stack->index();
        const QUndoCommand *topBefore = before > 0 ? stack->command(before - 1) : nullptr;
        edits.at(k)();
        // On a full stack a new step drops the oldest one and the index stays.
        const bool added = stack->index() == before + 1
            || (stack->index() == before && before == stack->undoLimit()
                && stack->command(before - 1) != topBefore);
        if (!added || h.suspendBeginMacro())
            return fail(failure, QStringLiteral("edit %1 did not add exactly one undo step").arg(k));
        states << documentJson();
    }

    for (int k = edits.size(); k > 0; --k) {
        if (!h.canUndo())
            return fail(failure, QStringLiteral("edit %1 cannot be undone").arg(k - 1));
        h.undo();
        if (!matches(states.at(k - 1), failure, QStringLiteral("undo of edit %1").arg(k - 1)))
            return false;
    }
    for (int k = 1; k <= edits.size(); ++k) {
        if (!h.canRedo())
            return fail(failure, QStringLiteral("edit %1 cannot be redone").arg(k - 1));
        h.redo();
        if (!matches(states.at(k), failure, QStringLiteral("redo of edit %1").arg(k - 1)))
            return false;
    }
    return true;
}
