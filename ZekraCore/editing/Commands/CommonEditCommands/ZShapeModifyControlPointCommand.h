#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZGeometry;
class ZShape;

// Moves one control point of a shape's geometry (ZGeometry::setControlPoint, with the
// keyboard modifiers of the drag); undo moves it back to where it was when the command was
// built. Text "ModifyShapeControlPoint".
//
// A handle rule may change more than the point it moves: a mark's handle scales a factor that
// stops at a cap, a curve handle turns the opposite handle with it. Moving the point back
// does not give such state back, so the command also keeps the geometry's saved state (what
// ZGeometry::onSerialize writes) before its change and after its first redo. Undo and later
// redos move the point and, when the geometry then differs from the state kept, read that
// state back: the geometry returns exactly to what it was. A command (or a merged drag) that
// leaves the state as it was is obsolete, so the stack keeps no empty step. So is a move the
// shape refuses for the size limit (ZShape::editGeometryWithinLimit): the point stays where it
// was. Pushing even an obsolete command drops the stack's redo steps, so the history runs the
// command once before it pushes it (prepare()) and can leave a refused move unpushed.
//
// Merges (ZCommandId::ShapeControlPoint) with a newer command of its class that moves the
// same point of the same shape: by merge id (rule A: own id is not kNoMergeId and the ids are
// equal), taking the newer point; failing that, while this command is no end command (rule
// B), taking the newer point and the newer end flag. So a drag that sends kNoMergeId on every
// move and the end flag on release becomes one step, and the next drag starts another.
class ZEKRACORE_EXPORT ZShapeModifyControlPointCommand : public QUndoCommand
{
public:
    // The shape must not be null. The old point is the geometry's control point now, (0, 0)
    // without a geometry.
    ZShapeModifyControlPointCommand(ZShape *shape, int index, const QPointF &point, bool end,
                                    int modifiers, ZMergeId mergeId,
                                    QUndoCommand *parent = nullptr);
    ~ZShapeModifyControlPointCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::ShapeControlPoint; }
    bool mergeWith(const QUndoCommand *other) override;
    // Makes the move now, before the push; the push's redo then does nothing more. False when
    // the shape refused the move (nothing changed); a move that merely changes nothing is no
    // refusal.
    bool prepare();

    int index() const { return m_index; }
    QPointF oldPoint() const { return m_oldPoint; }
    QPointF newPoint() const { return m_newPoint; }
    bool isEnd() const { return m_end; }
    ZMergeId mergeId() const { return m_mergeId; }

private:
    // Moves the point; with a state, then makes the geometry hold that state.
    void apply(const QPointF &point, const QJsonObject &state);
    // Marks the command obsolete when its states are known and equal.
    void dropWhenUnchanged();

    int m_index;
    QPointF m_oldPoint;
    QPointF m_newPoint;
    // The geometry's state when the command was built, and after its first redo; the second
    // is empty while the command has never been redone.
    QJsonObject m_oldState;
    QJsonObject m_newState;
    QPointer<ZShape> m_shape;
    bool m_end;
    int m_modifiers;
    ZMergeId m_mergeId;
    // Set by the first redo when the shape refused the move.
    bool m_refused = false;
    // True from prepare() until the redo of the push, which it skips.
    bool m_prepared = false;
};
