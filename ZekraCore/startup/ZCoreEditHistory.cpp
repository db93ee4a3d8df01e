/*
 * Passes edit requests from code that knows only the edit-history interface on to the core's
 * ZHistory. It keeps no state: each call fetches history() anew, so the object must exist at that
 * moment or the accessor stops the process. Arguments travel unchanged and nothing is checked
 * here, which leaves the handling of null targets, bad indexes and merging to ZHistory.
 */
#include "startup/ZCoreEditHistory.h"

#include "editing/ZHistory.h"
#include "editing/ZShapeOperations.h"
#include "runtime/ZekraCore.h"

ZCoreEditHistory &ZCoreEditHistory::instance()
{
    static ZCoreEditHistory editHistory;
    return editHistory;
}

void ZCoreEditHistory::beginMacro(const QString &text)
{
    history().beginMacro(text);
}

void ZCoreEditHistory::endMacro()
{
    history().endMacro();
}

// The answer is whatever suspendBeginMacro() of ZHistory reports; no count of beginMacro() and
// endMacro() calls is kept here, so a change to that method's meaning changes this one too.
bool ZCoreEditHistory::inMacro() const
{
    return history().suspendBeginMacro();
}

void ZCoreEditHistory::push(QUndoCommand *command)
{
    history().push(command);
}

// Hands out the stack held by ZHistory, not a copy, so the pointer should not be used after the
// history is gone.
QUndoStack *ZCoreEditHistory::undoStack()
{
    return history().undoStack();
}

void ZCoreEditHistory::modifyItemAttribute(QObject *target, const QString &location,
                                           const QVariant &newValue)
{
    history().modifyItemAttribute(target, location, newValue);
}

// Differs from modifyItemAttribute() by mergeId, which is passed on as given.
void ZCoreEditHistory::modifyItemAttributeMerge(QObject *target, const QString &location,
                                                const QVariant &newValue, qlonglong mergeId)
{
    history().modifyItemAttributeMerge(target, location, newValue, mergeId);
}

void ZCoreEditHistory::modifySymbolAttribute(ZSymbol *target, const QString &location,
                                             const QVariant &newValue)
{
    history().modifySymbolAttribute(target, location, newValue);
}

void ZCoreEditHistory::modifySymbolEditorRect(ZSymbol *target, const QRectF &rect,
                                              qlonglong mergeId)
{
    history().modifySymbolEditorRect(target, rect, mergeId);
}

void ZCoreEditHistory::modifySymbolsPosition(const QList<ZSymbol *> &symbols,
                                             const QList<QPointF> &newPositions)
{
    history().modifySymbolsPosition(symbols, newPositions);
}

void ZCoreEditHistory::modifyGeometryControlPoint(ZShape *shape, int index, const QPointF &point,
                                                  bool end, int modifiers)
{
    history().modifyGeometryControlPoint(shape, index, point, end, modifiers);
}

void ZCoreEditHistory::modifyGeometryControlPointMerge(ZShape *shape, int index,
                                                       const QPointF &point, qlonglong mergeId)
{
    history().modifyGeometryControlPointMerge(shape, index, point, mergeId);
}

// Inserting and removing control points goes through history().shapes(), unlike the other shape
// edits here, which ZHistory takes directly.
void ZCoreEditHistory::insertShapeControlPoint(ZShape *shape, int index, int kind,
                                               const QPointF &point)
{
    history().shapes().insertShapeControlPoint(shape, index, kind, point);
}

void ZCoreEditHistory::removeShapeControlPoint(ZShape *shape, int index)
{
    history().shapes().removeShapeControlPoint(shape, index);
}

void ZCoreEditHistory::modifyShapeAnchor(ZShape *shape, bool isBegin, ZSymbol *anchor, int index)
{
    history().modifyShapeAnchor(shape, isBegin, anchor, index);
}

void ZCoreEditHistory::addSymbol(ZPage *page, ZSymbol *symbol)
{
    history().addSymbol(page, symbol);
}

void ZCoreEditHistory::addSymbols(ZPage *page, const QList<ZSymbol *> &symbols)
{
    history().addSymbols(page, symbols);
}

void ZCoreEditHistory::createShapeBySymbol(ZSymbol *symbol, bool completeSelected)
{
    history().createShapeBySymbol(symbol, completeSelected);
}
