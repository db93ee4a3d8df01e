/*
 * Takes JSON snapshots of the open document and compares them, exactly or within a tolerance, to
 * prove that a list of edits survives undo and redo. The longest run() does the work: it stores a
 * snapshot before the edits and after each one, then walks the undo stack down and up and checks
 * the document against the snapshot of that depth. sameJson() decides with == or nearlyEqual() and
 * calls differences() only to word a failure. Edits must act on the shared document() and
 * history(); after a failure nothing is rolled back, so the document stays at the step that
 * failed.
 */
#include "ZHistoryReplay.h"

#include "ZTestCompare.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

QJsonObject currentJson()
{
    QJsonObject json;
    document().onSerialize(json, false);
    return json;
}

QString compact(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Gives false so that a caller can return its result directly; with a null failure the text is
// dropped.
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
        // Scaled by the larger of the two: either may be taken as the expected one.
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Exact equality comes first, so equal numbers pass whatever the tolerance. With tolerance
        // 1e-9, 500 and 500.0000004 match: they differ by 4e-7 and the limit is about 5e-7. Below
        // 1 the limit stays at 1e-9.
        return x == y || ZTestCompare::nearScaled(x, y, tolerance) ||
            ZTestCompare::nearScaled(y, x, tolerance);
    }
    // From here on both values have the same type, so the branches below test only a.
    if (a.type() != b.type())
        return false;
    // Points, sizes and rectangles are stored as text ("point(1.5,2)"): their numbers too.
    if (a.isString()) {
        static const QRegularExpression form(QStringLiteral("^(\\w+)\\(([^()]*)\\)$"));
        const QRegularExpressionMatch x = form.match(a.toString());
        const QRegularExpressionMatch y = form.match(b.toString());
        // Plain text, nested parentheses and differing names fall back to exact comparison, so
        // "size(1,2)" does not match "point(1,2)".
        if (!x.hasMatch() || !y.hasMatch() || x.captured(1) != y.captured(1))
            return a == b;
        const QStringList xs = x.captured(2).split(QLatin1Char(','));
        const QStringList ys = y.captured(2).split(QLatin1Char(','));
        if (xs.size() != ys.size())
            return false;
        for (int i = 0; i < xs.size(); ++i) {
            bool okX = false;
            bool okY = false;
            const double u = xs.at(i).toDouble(&okX);
            const double v = ys.at(i).toDouble(&okY);
            // Parts that are not both numbers must match as text; an empty argument list gives one
            // empty part and ends here too. Otherwise the two doubles go back through the number
            // rule: with tolerance 0.001, "point(1.5,2)" matches "point(1.5004,2)", as 0.0004 is
            // below 0.0015.
            if (!okX || !okY ? xs.at(i) != ys.at(i) : !nearlyEqual(u, v, tolerance))
                return false;
        }
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        // keys() is sorted, so this compares the sets of names; a key on one side only makes the
        // objects differ, even if its value is null.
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
    // Booleans and nulls arrive here and have no tolerance.
    return a == b;
}

// The paths at which two JSON values differ beyond tolerance ("/mainStage/children/3/x: 500 !=
// 300"), at most limit of them, so a failure names what differs before the whole documents;
// numbers within tolerance are not named, or they would hide the difference that fails.
void differences(const QJsonValue &a, const QJsonValue &b, const QString &path, QStringList &found,
                 int limit, double tolerance)
{
    // Equal subtrees are cut off here, so only paths leading to a difference are followed. The
    // size test also ends the recursion: once limit entries are found, the remaining calls return
    // at once.
    if (found.size() >= limit || a == b || (tolerance > 0 && nearlyEqual(a, b, tolerance)))
        return;
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        QStringList keys = x.keys() + y.keys();
        // The union of both key lists makes a key that only one side has show up; value() gives
        // undefined for the other side, which is printed as "(none)".
        keys.removeDuplicates();
        for (const QString &key : qAsConst(keys))
            differences(x.value(key), y.value(key), path + QLatin1Char('/') + key, found, limit,
                        tolerance);
        return;
    }
    // Arrays of different lengths are not descended into, since one inserted element would shift
    // every later index; they are reported as a single entry at their own path.
    if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        for (int i = 0; i < x.size(); ++i)
            differences(x.at(i), y.at(i), path + QLatin1Char('/') + QString::number(i), found,
                        limit, tolerance);
        return;
    }
    // Objects and arrays need their own branches because a QVariant holding a map or a list
    // converts to an empty string.
    auto text = [](const QJsonValue &v) {
        if (v.isObject())
            return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        if (v.isArray())
            return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        if (v.isUndefined())
            return QStringLiteral("(none)");
        return v.toVariant().toString();
    };
    found << path + QStringLiteral(": ") + text(a).left(200) + QStringLiteral(" != ") +
            text(b).left(200);
}

bool sameJson(const QJsonObject &expected, const QJsonObject &actual, QString *failure,
              const QString &step, double tolerance)
{
    // With tolerance 0 only == counts, and it compares stored points as text: "point(1.0,2)" and
    // "point(1,2)" then differ, while any positive tolerance accepts them.
    if (actual == expected || (tolerance > 0 && nearlyEqual(actual, expected, tolerance)))
        return true;
    QStringList found;
    differences(expected, actual, QString(), found, 8, tolerance);
    return fail(failure,
                step + QStringLiteral(": the document differs (expected != actual):\n") +
                    found.join(QLatin1Char('\n')) + QStringLiteral("\nexpected: ") +
                    compact(expected) + QStringLiteral("\nactual:   ") + compact(actual));
}

bool sameAs(const QJsonObject &expected, QString *failure, const QString &step,
            double tolerance = 0)
{
    return sameJson(expected, currentJson(), failure, step, tolerance);
}

} // namespace

QJsonObject ZHistoryReplay::documentJson()
{
    return currentJson();
}

bool ZHistoryReplay::matches(const QJsonObject &expected, const QString &step, double tolerance,
                             QString *failure)
{
    return sameAs(expected, failure, step, tolerance);
}

bool ZHistoryReplay::same(const QJsonObject &expected, const QJsonObject &actual,
                          const QString &step, double tolerance, QString *failure)
{
    return sameJson(expected, actual, failure, step, tolerance);
}

bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure)
{
    return run(edits, failure, 0);
}

bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure, double tolerance)
{
    return run(edits, failure, tolerance, 1);
}

// On success the document ends with all edits applied, as after their first run. With cycles below
// 1 the edits run, but no undo or redo is checked.
bool ZHistoryReplay::run(const QList<Edit> &edits, QString *failure, double tolerance, int cycles)
{
    ZHistory &h = history();
    QUndoStack *stack = h.undoStack();
    // A limit of 0 means unlimited in QUndoStack. With a limit of 2, a third edit would push the
    // first off the stack, and it could no longer be undone.
    if (edits.size() > stack->undoLimit() && stack->undoLimit() > 0)
        return fail(failure,
                    QStringLiteral("%1 edits do not fit in the undo limit of %2")
                        .arg(edits.size())
                        .arg(stack->undoLimit()));

    // states[k] is the document after the first k edits.
    QList<QJsonObject> states { currentJson() };
    for (int k = 0; k < edits.size(); ++k) {
        // index() counts the applied commands, so the newest one sits at index() - 1. The pointer
        // kept here serves only for comparing addresses after the edit.
        const int before = stack->index();
        const QUndoCommand *topBefore = before > 0 ? stack->command(before - 1) : nullptr;
        edits.at(k)();
        // On a full stack a new step drops the oldest one and the index stays.
        const bool added = stack->index() == before + 1 ||
            (stack->index() == before && before == stack->undoLimit() &&
             stack->command(before - 1) != topBefore);
        // From index 3, one command or one macro gives 4 and passes. Two commands give 5, and an
        // edit that merges into the previous command leaves 3; both fail, because states would no
        // longer line up with the undo steps.
        if (!added || h.suspendBeginMacro())
            return fail(failure,
                        QStringLiteral("edit %1 did not add exactly one undo step").arg(k));
        states << currentJson();
    }

    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // Names the cycle only where there are several, as the failures of one run read.
        const QString of = cycles > 1 ? QStringLiteral(" in cycle %1").arg(cycle) : QString();
        // With three edits the undos are compared with states 2, 1 and 0, and the redos below with
        // states 1, 2 and 3. Messages number the edits from 0, so the first undo is that of edit
        // 2.
        for (int k = edits.size(); k > 0; --k) {
            if (!h.canUndo())
                return fail(failure, QStringLiteral("edit %1 cannot be undone").arg(k - 1) + of);
            h.undo();
            if (!sameAs(states.at(k - 1), failure,
                        QStringLiteral("undo of edit %1").arg(k - 1) + of, tolerance))
                return false;
        }
        // Redoing everything also returns the stack to its top, where the next cycle starts
        // undoing.
        for (int k = 1; k <= edits.size(); ++k) {
            if (!h.canRedo())
                return fail(failure, QStringLiteral("edit %1 cannot be redone").arg(k - 1) + of);
            h.redo();
            if (!sameAs(states.at(k), failure, QStringLiteral("redo of edit %1").arg(k - 1) + of,
                        tolerance))
                return false;
        }
    }
    return true;
}
