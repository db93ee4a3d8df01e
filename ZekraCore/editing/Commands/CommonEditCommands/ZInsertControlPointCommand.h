#pragma once

#include "editing/Commands/CommonEditCommands/ZControlPointCommand.h"
#include "runtime/ZekraCoreExport.h"

// Inserts a control point into a shape's geometry (ZGeometry::insertControlPoint with index,
// kind as the sub-path index, and the three points p1, p2, p3 as anchor and handles); undo
// removes it again. Only an insertion that took place is undone: a geometry that ignored it
// (its control-point count did not grow) is left alone by undo. An insertion may grow the
// geometry (a mark completes a new head), and the size limit may refuse it.
class ZEKRACORE_EXPORT ZInsertControlPointCommand : public ZControlPointCommand
{
public:
    ZInsertControlPointCommand(ZShape *shape, int index, int kind, const QPointF &p1,
                               const QPointF &p2, const QPointF &p3,
                               QUndoCommand *parent = nullptr);

private:
    Outcome change(ZGeometry *geometry) override;
    void reverse(ZGeometry *geometry) override;
};
