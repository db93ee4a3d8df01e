#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZShape;

// Removes a control point from a shape's geometry (ZGeometry::removeControlPoint), keeping
// the point's kind (sub-path index) and its three points as the geometry reports them; undo
// inserts it again at the same index with those. A removal the geometry refuses changes
// nothing, and undo then inserts nothing. Nothing without a geometry. A removal the shape
// refuses for the size limit (ZShape::editGeometryWithinLimit) changes nothing either and
// makes the command obsolete, so the stack records no step.
//
// Inserting the point back does not give back everything the removal changed: a mark keeps
// factors per head that a removed head leaves behind in the wrong places, and neighbouring
// points may have been recomputed. So the command keeps the geometry's saved state
// (ZGeometry::onSerialize) before its first redo and after it, and reads the matching state
// back after each undo and later redo: the geometry returns exactly to what it was.
class ZEKRACORE_EXPORT ZRemoveControlPointCommand : public QUndoCommand
{
public:
    // The three points stay (0, 0) until the first redo.
    ZRemoveControlPointCommand(ZShape *shape, int index, int kind, QUndoCommand *parent = nullptr);
    ~ZRemoveControlPointCommand() override;

    void undo() override;
    void redo() override;

    // What the last removal reported.
    int kind() const { return m_kind; }
    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }
    QPointF p3() const { return m_p3; }

private:
    QPointer<ZShape> m_shape;
    QPointF m_p1;
    QPointF m_p2;
    QPointF m_p3;
    int m_index;
    int m_kind;
    // True while the point is out of the geometry through this command's redo.
    bool m_removed = false;
    // The geometry's saved state without and with the removal, read on the first redo (empty
    // before it): undo and later redos put it back whole.
    QJsonObject m_oldState;
    QJsonObject m_newState;
};
