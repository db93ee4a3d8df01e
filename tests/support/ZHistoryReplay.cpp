#include "ZHistoryReplay.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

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

// Whether two JSON values are equal, numbers within tolerance times max(1, |a|, |b|).
bool nearlyEqual(const QJsonValue &a, const QJsonValue &b, double tolerance)
{
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        const double size = std::max({ 1.0, std::abs(x), std::abs(y) });
        return x == y || std::abs(x - y) <= tolerance * size;
    }
    if (a.type() != b.type())
        return false;
    if (a.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.constBegin(); it != x.constEnd(); ++it) {
            if (!nearlyEqual(it.value(), y.value(it.key()), tolerance))
                return false;
        }
        return true;
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (!nearlyEqual(x.at(i), y.at(i), tolerance))
                return false;
        }
        return true;
    }
    return a == b;
}

bool matches(const QJsonObject &expected, QString *failure, const QString &step,
             double tolerance = 0)
{
    const QJsonObject actual = documentJson();
    if (actual == expected || (tolerance > 0 && nearlyEqual(actual, expected, tolerance)))
        return true;
    return fail(failure,
                step + QStringLiteral(": the document differs.\nexpected: ") + compact(expected) +
                    QStringLiteral("\nactual:   ") + compact(actual));
}

} // namespace

bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure)
{
    return run(edits, failure, 0);
}

bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure, double tolerance)
{
    ZHistory &h = history();
    QUndoStack *stack = h.undoStack();
    if (edits.size() > stack->undoLimit() && stack->undoLimit() > 0)
        return fail(failure,
                    QStringLiteral("%1 edits do not fit in the undo limit of %2")
                        .arg(edits.size())
                        .arg(stack->undoLimit()));

    // states[k] is the document after the first k edits.
    QList<QJsonObject> states { documentJson() };
    for (int k = 0; k < edits.size(); ++k) {
        const int before = stack->index();
        const QUndoCommand *topBefore = before > 0 ? stack->command(before - 1) : nullptr;
        edits.at(k)();
        // On a full stack a new step drops the oldest one and the index stays.
        const bool added = stack->index() == before + 1 ||
            (stack->index() == before && before == stack->undoLimit() &&
             stack->command(before - 1) != topBefore);
        if (!added || h.suspendBeginMacro())
            return fail(failure,
                        QStringLiteral("edit %1 did not add exactly one undo step").arg(k));
        states << documentJson();
    }

    for (int k = edits.size(); k > 0; --k) {
        if (!h.canUndo())
            return fail(failure, QStringLiteral("edit %1 cannot be undone").arg(k - 1));
        h.undo();
        if (!matches(states.at(k - 1), failure, QStringLiteral("undo of edit %1").arg(k - 1),
                     tolerance))
            return false;
    }
    for (int k = 1; k <= edits.size(); ++k) {
        if (!h.canRedo())
            return fail(failure, QStringLiteral("edit %1 cannot be redone").arg(k - 1));
        h.redo();
        if (!matches(states.at(k), failure, QStringLiteral("redo of edit %1").arg(k - 1),
                     tolerance))
            return false;
    }
    return true;
}
