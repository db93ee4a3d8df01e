#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZShape;

// Moves one control point of a shape's geometry (ZGeometry::setControlPoint, with the
// keyboard modifiers of the drag); undo moves it back to where it was when the command was
// built. Text "ModifyShapeControlPoint".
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

    int index() const { return m_index; }
    QPointF oldPoint() const { return m_oldPoint; }
    QPointF newPoint() const { return m_newPoint; }
    bool isEnd() const { return m_end; }
    ZMergeId mergeId() const { return m_mergeId; }

private:
    void apply(const QPointF &point);

    int m_index;
    QPointF m_oldPoint;
    QPointF m_newPoint;
    QPointer<ZShape> m_shape;
    bool m_end;
    int m_modifiers;
    ZMergeId m_mergeId;
};
