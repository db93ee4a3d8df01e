#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZShape;

// Inserts a control point into a shape's geometry (ZGeometry::insertControlPoint with index,
// kind as the sub-path index, and the three points p1, p2, p3 as anchor and handles); undo
// removes it again. Only an insertion that took place is undone: a geometry that ignored it
// (its control-point count did not grow) is left alone by undo. Nothing without a geometry.
// An insertion the shape refuses for the size limit (ZShape::editGeometryWithinLimit) changes
// nothing and makes the command obsolete, so the stack records no step. Pushing even an
// obsolete command drops the stack's redo steps, so the history runs the command once before
// it pushes it (prepare()) and does not push a refused one.
//
// Removing the point again does not give back everything the insertion changed: a mark
// completes a new head with points and factors of its own, which stay. So the command keeps
// the geometry's saved state (ZGeometry::onSerialize) before its first redo and after it, and
// reads the matching state back after each undo and later redo: the geometry returns exactly
// to what it was.
class ZEKRACORE_EXPORT ZInsertControlPointCommand : public QUndoCommand
{
public:
    ZInsertControlPointCommand(ZShape *shape, int index, int kind, const QPointF &p1,
                               const QPointF &p2, const QPointF &p3,
                               QUndoCommand *parent = nullptr);
    ~ZInsertControlPointCommand() override;

    void undo() override;
    void redo() override;
    // Makes the insertion now, before the push; the push's redo then does nothing more.
    // False when the shape refused it or the geometry ignored it: nothing changed, and the
    // command is not to be pushed.
    bool prepare();

private:
    QPointer<ZShape> m_shape;
    QPointF m_p1;
    QPointF m_p2;
    QPointF m_p3;
    int m_index;
    int m_kind;
    // True while the inserted point is in the geometry through this command's redo.
    bool m_inserted = false;
    // True from prepare() until the redo of the push, which it skips.
    bool m_prepared = false;
    // The geometry's saved state without and with the insertion, read on the first redo (empty
    // before it): undo and later redos put it back whole.
    QJsonObject m_oldState;
    QJsonObject m_newState;
};
