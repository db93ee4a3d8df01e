#include "editing/Commands/CommonEditCommands/ZShapeModifyControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"

#include <QObject>

ZShapeModifyControlPointCommand::ZShapeModifyControlPointCommand(ZShape *shape, int index,
                                                                 const QPointF &point, bool end,
                                                                 int modifiers, ZMergeId mergeId,
                                                                 QUndoCommand *parent)
    : QUndoCommand(QStringLiteral("ModifyShapeControlPoint"), parent), m_index(index),
      m_newPoint(point), m_shape(shape), m_end(end), m_modifiers(modifiers), m_mergeId(mergeId)
{
    Q_ASSERT_X(shape, "ZShapeModifyControlPointCommand", "shape != NULL");
    ZGeometry *geometry = shape ? shape->geometry() : nullptr;
    if (geometry)
        m_oldPoint = geometry->controlPoint(index);
}

ZShapeModifyControlPointCommand::~ZShapeModifyControlPointCommand() = default;

void ZShapeModifyControlPointCommand::apply(const QPointF &point)
{
    if (!ZCommandMerge::alive(m_shape))
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    geometry->setControlPoint(m_index, point, m_modifiers, false);
    explorer()->updateView();
}

void ZShapeModifyControlPointCommand::undo()
{
    apply(m_oldPoint);
}

void ZShapeModifyControlPointCommand::redo()
{
    apply(m_newPoint);
}

bool ZShapeModifyControlPointCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *newer = ZCommandMerge::as<ZShapeModifyControlPointCommand>(other);
    if (!newer)
        return false;
    const bool samePoint = ZCommandMerge::sameTarget(m_shape.data(), newer->m_shape.data()) &&
        m_index == newer->m_index;
    if (!samePoint)
        return false;
    // Rule A: one edit by its merge id, whatever the end flags say.
    if (ZCommandMerge::sameEdit(m_mergeId, newer->m_mergeId)) {
        m_newPoint = newer->m_newPoint;
        return true;
    }
    // Rule B: a drag goes on until a command with the end flag has been taken in.
    if (!m_end) {
        m_newPoint = newer->m_newPoint;
        m_end = newer->m_end;
        return true;
    }
    return false;
}
