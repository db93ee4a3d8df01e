#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QPointer>

class ZSymbol;

// Moves several symbols of one page to new positions in one step. The batch runs with the
// page's refresh switched off and recomputes the page's bounding box once at the end.
class ZEKRACORE_EXPORT ZModifySymbolsPosition : public ZUndoCommand
{
public:
    // positions[i] is the new position of symbols[i]; the old positions are read now. The
    // page is the first symbol's; without it (or without a first symbol) nothing moves.
    // Symbols without a position, and positions that are not finite, are skipped.
    ZModifySymbolsPosition(const QList<ZSymbol *> &symbols, const QList<QPointF> &positions);
    ~ZModifySymbolsPosition() override;

    void undo() override;
    void redo() override;

private:
    void apply(const QList<QPointF> &positions);

    QList<QPointer<ZSymbol>> m_symbols;
    QList<QPointF> m_new;
    QList<QPointF> m_old;
};
