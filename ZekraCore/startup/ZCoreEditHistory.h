/*
 * Gives code that knows only the ZEditHistory interface access to the undo history of the running
 * core. The overrides cover the command stack and its macros, attribute changes on items and
 * symbols, shape geometry and the adding of symbols. zekraInitialize installs the object right
 * after it creates the history. zekraUninitialize deletes that history while this object stays
 * installed, so a call that arrives later ends the program in the qFatal check of history().
 */
#pragma once

#include "visuals/ZEditHistory.h"

// The edit history of the running core: forwards every call to the core's undo history
// (history()), which must exist when a call arrives. Start-up installs the one instance
// (instance()); it stays installed, as it holds nothing.
class ZCoreEditHistory final : public ZEditHistory
{
public:
    // The same object is installed again when the core is started a second time in one process;
    // nothing has to be reset in between.
    static ZCoreEditHistory &instance();

    void beginMacro(const QString &text) override;
    void endMacro() override;
    bool inMacro() const override;
    void push(QUndoCommand *command) override;
    QUndoStack *undoStack() override;

    void modifyItemAttribute(QObject *target, const QString &location,
                             const QVariant &newValue) override;
    void modifyItemAttributeMerge(QObject *target, const QString &location,
                                  const QVariant &newValue, qlonglong mergeId) override;
    void modifySymbolAttribute(ZSymbol *target, const QString &location,
                               const QVariant &newValue) override;
    void modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId) override;
    void modifySymbolsPosition(const QList<ZSymbol *> &symbols,
                               const QList<QPointF> &newPositions) override;

    void modifyGeometryControlPoint(ZShape *shape, int index, const QPointF &point, bool end,
                                    int modifiers) override;
    void modifyGeometryControlPointMerge(ZShape *shape, int index, const QPointF &point,
                                         qlonglong mergeId) override;
    void insertShapeControlPoint(ZShape *shape, int index, int kind, const QPointF &point) override;
    void removeShapeControlPoint(ZShape *shape, int index) override;
    void modifyShapeAnchor(ZShape *shape, bool isBegin, ZSymbol *anchor, int index) override;

    void addSymbol(ZPage *page, ZSymbol *symbol) override;
    void addSymbols(ZPage *page, const QList<ZSymbol *> &symbols) override;
    void createShapeBySymbol(ZSymbol *symbol, bool completeSelected) override;
};
