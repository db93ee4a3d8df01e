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
// makes the command obsolete, so the stack records no step. Pushing even an obsolete command
// drops the stack's redo steps, so the history runs the command once before it pushes it
// (prepare()) and does not push a refused one.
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
    // Makes the removal now, before the push; the push's redo then does nothing more. False
    // when the shape or the geometry refused it: nothing changed, and the command is not to be
    // pushed.
    bool prepare();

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
    // True from prepare() until the redo of the push, which it skips.
    bool m_prepared = false;
    // The geometry's saved state without and with the removal, read on the first redo (empty
    // before it): undo and later redos put it back whole.
    QJsonObject m_oldState;
    QJsonObject m_newState;
};
