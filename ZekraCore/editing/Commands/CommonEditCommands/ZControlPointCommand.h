#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZGeometry;
class ZShape;

// Base of the commands that insert or remove one control point of a shape's geometry: the
// point's index, its kind (sub-path index) and its three points (anchor and handles).
//
// Nothing happens without a geometry. A change the shape refuses for the size limit
// (ZShape::editGeometryWithinLimit) changes nothing and makes the command obsolete, so the
// stack records no step. Pushing even an obsolete command drops the stack's redo steps, so the
// history runs the command once before it pushes it (prepare()) and does not push a refused
// one. A change the geometry ignores is not undone.
//
// The opposite change does not give back everything a change made (a mark keeps points and
// factors per head), so the command keeps the geometry's saved state (ZGeometry::onSerialize)
// before its first redo and after it, and reads the matching state back after each undo and
// later redo: the geometry returns exactly to what it was.
class ZEKRACORE_EXPORT ZControlPointCommand : public QUndoCommand
{
public:
    ~ZControlPointCommand() override;

    void undo() override;
    void redo() override;
    // Makes the change now, before the push; the push's redo then does nothing more. False
    // when the shape refused it or the geometry ignored it: nothing changed, and the command is
    // not to be pushed.
    bool prepare();

protected:
    ZControlPointCommand(ZShape *shape, int index, int kind, const QPointF &p1, const QPointF &p2,
                         const QPointF &p3, QUndoCommand *parent);

    // What a change of the geometry came to.
    enum class Outcome { Refused, Ignored, Made };
    // Makes the change inside the shape's size limit (ZShape::editGeometryWithinLimit).
    virtual Outcome change(ZGeometry *geometry) = 0;
    // Makes the opposite change, which the saved state read back after it then mends.
    virtual void reverse(ZGeometry *geometry) = 0;

    QPointer<ZShape> m_shape;
    QPointF m_p1;
    QPointF m_p2;
    QPointF m_p3;
    int m_index;
    int m_kind;

private:
    // True while the change is in the geometry through this command's redo.
    bool m_made = false;
    // True from prepare() until the redo of the push, which it skips.
    bool m_prepared = false;
    // The geometry's saved state without and with the change, read on the first redo (empty
    // before it): undo and later redos put it back whole.
    QJsonObject m_oldState;
    QJsonObject m_newState;
};
