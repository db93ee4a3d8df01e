#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

class QObject;
class QUndoCommand;
class QUndoStack;
class ZPage;
class ZShape;
class ZSymbol;

// What the visuals and the page view with its tools ask of the undo history: macros that make
// one gesture one step, the pushing of their own commands, and the edits they record (values,
// control points and anchors of shapes, new and moved symbols). Each call does what the undo
// history's operation of that name does. Start-up installs the implementation, which forwards
// to the history, so these rooms record their edits without depending on the editing room.
class ZEKRACORE_EXPORT ZEditHistory
{
public:
    // The installed history, or null.
    static ZEditHistory *installed();
    // The installed history, which must exist: a missing one ends the program (the check stays
    // in release builds, as the core's other accessors do).
    static ZEditHistory &current();
    // Installs history (null removes the installed one).
    static void install(ZEditHistory *history);

    // Groups the commands pushed until endMacro() into one step named text.
    virtual void beginMacro(const QString &text) = 0;
    virtual void endMacro() = 0;
    // Whether a macro begun by beginMacro() is open.
    virtual bool inMacro() const = 0;
    // Pushes a command; a null one is ignored. The history owns it from now on.
    virtual void push(QUndoCommand *command) = 0;
    // The undo stack, for its change signals.
    virtual QUndoStack *undoStack() = 0;

    virtual void modifyItemAttribute(QObject *target, const QString &location,
                                     const QVariant &newValue) = 0;
    virtual void modifyItemAttributeMerge(QObject *target, const QString &location,
                                          const QVariant &newValue, qlonglong mergeId) = 0;
    virtual void modifySymbolAttribute(ZSymbol *target, const QString &location,
                                       const QVariant &newValue) = 0;
    virtual void modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId) = 0;
    virtual void modifySymbolsPosition(const QList<ZSymbol *> &symbols,
                                       const QList<QPointF> &newPositions) = 0;

    virtual void modifyGeometryControlPoint(ZShape *shape, int index, const QPointF &point,
                                            bool end, int modifiers) = 0;
    virtual void modifyGeometryControlPointMerge(ZShape *shape, int index, const QPointF &point,
                                                 qlonglong mergeId) = 0;
    virtual void insertShapeControlPoint(ZShape *shape, int index, int kind,
                                         const QPointF &point) = 0;
    virtual void removeShapeControlPoint(ZShape *shape, int index) = 0;
    // Attaches an end of the line shape to anchor at its point index (null lets go).
    virtual void modifyShapeAnchor(ZShape *shape, bool isBegin, ZSymbol *anchor, int index) = 0;

    virtual void addSymbol(ZPage *page, ZSymbol *symbol) = 0;
    virtual void addSymbols(ZPage *page, const QList<ZSymbol *> &symbols) = 0;
    // A shape made from the outline of symbol's picture.
    virtual void createShapeBySymbol(ZSymbol *symbol, bool completeSelected) = 0;

protected:
    ZEditHistory() = default;
    // Never deleted through the interface.
    ~ZEditHistory() = default;
};
