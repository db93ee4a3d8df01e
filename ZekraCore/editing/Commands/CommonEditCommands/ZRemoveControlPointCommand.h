#pragma once

#include "editing/Commands/CommonEditCommands/ZControlPointCommand.h"
#include "runtime/ZekraCoreExport.h"

// Removes a control point from a shape's geometry (ZGeometry::removeControlPoint), keeping
// the point's kind (sub-path index) and its three points as the geometry reports them; undo
// inserts it again at the same index with those. A removal the geometry refuses changes
// nothing, and undo then inserts nothing. A removal may grow the geometry (a mark completes a
// head at twice the length), and the size limit may refuse it.
class ZEKRACORE_EXPORT ZRemoveControlPointCommand : public ZControlPointCommand
{
public:
    // The three points stay (0, 0) until the first redo.
    ZRemoveControlPointCommand(ZShape *shape, int index, int kind, QUndoCommand *parent = nullptr);

    // What the last removal reported.
    int kind() const { return m_kind; }
    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }
    QPointF p3() const { return m_p3; }

private:
    Outcome change(ZGeometry *geometry) override;
    void reverse(ZGeometry *geometry) override;
};
