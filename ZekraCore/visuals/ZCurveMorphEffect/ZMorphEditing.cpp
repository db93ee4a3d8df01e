/*
 * Moves control points between an effect's stored coordinates and an editor item, and writes them
 * back through the undo history. Mapping in either direction depends on one lookup, which finds
 * the effect's symbol and the corner its points are relative to. If that lookup fails, reads give
 * the raw points and writes do nothing.
 */
#include "visuals/ZCurveMorphEffect/ZMorphEditing.h"

#include "document/ZEditor.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZEditHistory.h"

#include <QDateTime>
#include <QJSValue>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QVector>

namespace ZMorphEditing {

namespace {

    // The effect's symbol and the top-left corner of its source element's box on it.
    bool mapping(const ZEditor *editor, ZSymbol **symbol, QPointF *corner)
    {
        // Each link of this chain may be missing; the out parameters are set only when true is
        // returned.
        auto *effect = editor ? qobject_cast<ZSymbolEffect *>(editor->target()) : nullptr;
        ZAbstractSymbolElement *source = effect ? effect->source() : nullptr;
        ZSymbol *owner = source ? source->symbolParent() : nullptr;
        if (!owner)
            return false;
        *symbol = owner;
        *corner = source->bbxOnSymbol().topLeft();
        return true;
    }

} // namespace

QVector<QPointF> readTargetControlPoints(const ZEditor *editor)
{
    QObject *target = editor ? editor->target() : nullptr;
    if (!target)
        return {};
    // The direct call finishes before the property is read, so "__cps" is already refreshed on the
    // next line.
    QMetaObject::invokeMethod(target, "updateControlPoints", Qt::DirectConnection);
    QVariant value = target->property("__cps");
    // A JavaScript array in a QML property can arrive wrapped in a QJSValue and has to be
    // unwrapped before the list test.
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (!value.canConvert<QVariantList>())
        return {};
    return variantListToPoints(value.toList()).toVector();
}

bool canMap(const ZEditor *editor)
{
    ZSymbol *symbol = nullptr;
    QPointF corner;
    return mapping(editor, &symbol, &corner);
}

QVector<QPointF> editorControlPoints(const ZEditor *editor, const QQuickItem *item)
{
    QVector<QPointF> points = readTargetControlPoints(editor);
    ZSymbol *symbol = nullptr;
    QPointF corner;
    if (!item || !mapping(editor, &symbol, &corner))
        return points;
    // With the corner at (10, 20), a stored (5, 5) is the symbol's point (15, 25) before it is
    // mapped to the item.
    for (QPointF &point : points)
        point = symbol->mapToItem(item, point + corner);
    return points;
}

QVariantList storedControlPoints(const ZEditor *editor, const QQuickItem *item,
                                 const QVector<QPointF> &points)
{
    QVariantList list;
    ZSymbol *symbol = nullptr;
    QPointF corner;
    if (!item || !mapping(editor, &symbol, &corner))
        return list;
    for (const QPointF &point : points)
        list << QVariant(symbol->mapFromItem(item, point) - corner);
    return list;
}

void writeControlPoints(const ZEditor *editor, const QQuickItem *item,
                        const QVector<QPointF> &points, qint64 mergeId)
{
    if (!item || !canMap(editor))
        return;
    ZEditHistory::current().modifyItemAttributeMerge(
        editor->target(), QStringLiteral("controlPoints"),
        QVariant(storedControlPoints(editor, item, points)), mergeId);
}

qint64 nextMergeId()
{
    static QMutex lock;
    static qint64 last = 0;
    QMutexLocker locker(&lock);
    // The id rises even if the clock repeats or steps back: with last at 1000 and a clock of 1000
    // or 990, the result is 1001.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    last = now > last ? now : last + 1;
    return last;
}

} // namespace ZMorphEditing
