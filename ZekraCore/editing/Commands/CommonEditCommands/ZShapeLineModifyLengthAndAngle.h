#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class ZShape;

// Gives a straight line shape (a ZShapeLine geometry) a length and an angle about its centre:
// control points 0 and 1 move to length / 2 from the centre, point 1 at the angle and point 0
// opposite (angles in degrees as QLineF measures them: counter-clockwise with y pointing
// down). Nothing happens for another geometry, or for a length or an angle that is not a finite
// number.
//
// Undo gives the line back exactly as it was: the command keeps the geometry's saved state (what
// ZGeometry::onSerialize writes) from when it was made, applies the old length and angle the
// caller supplied (so everything that follows a point sees the move) and then reads that state
// back, since the points computed back from a length and an angle round in their last digits.
// Likewise the first redo keeps the state it made, and every later redo gives it back.
//
// Merges (ZCommandId::ShapeLineLengthAndAngle) with a newer command of its class on the same
// shape with the same merge id, unless that id is kNoMergeId; the merged command takes the
// newer length, angle and made state and keeps its old ones.
class ZEKRACORE_EXPORT ZShapeLineModifyLengthAndAngle : public QUndoCommand
{
public:
    ZShapeLineModifyLengthAndAngle(ZShape *shape, double length, double angle, double oldLength,
                                   double oldAngle, ZMergeId mergeId);
    ~ZShapeLineModifyLengthAndAngle() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::ShapeLineLengthAndAngle; }
    bool mergeWith(const QUndoCommand *other) override;

    // Puts the line of shape's geometry at length and angle about its centre (see the class
    // comment); false when nothing was changed.
    static bool applyLengthAndAngle(ZShape *shape, double length, double angle);

private:
    // Applies length and angle; with a state, then makes the geometry hold that state.
    void apply(double length, double angle, const QJsonObject &state);

    QPointer<ZShape> m_shape;
    double m_oldLength;
    double m_newLength;
    double m_oldAngle;
    double m_newAngle;
    ZMergeId m_mergeId;
    // The geometry's state when the command was made, and after its first redo; the second is
    // empty while the command has never been redone.
    QJsonObject m_oldState;
    QJsonObject m_newState;
};
