#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QUndoCommand>

class ZShape;

// Gives a straight line shape (a ZShapeLine geometry) a length and an angle about its centre:
// control points 0 and 1 move to length / 2 from the centre, point 1 at the angle and point 0
// opposite (angles in degrees as QLineF measures them: counter-clockwise with y pointing
// down). Undo applies the old length and angle the caller supplied. Nothing happens for
// another geometry, or for a length or an angle that is not a finite number.
//
// Merges (ZCommandId::ShapeLineLengthAndAngle) with a newer command of its class on the same
// shape with the same merge id, unless that id is kNoMergeId; the merged command takes the
// newer length and angle and keeps its old ones.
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
    QPointer<ZShape> m_shape;
    double m_oldLength;
    double m_newLength;
    double m_oldAngle;
    double m_newAngle;
    ZMergeId m_mergeId;
};
