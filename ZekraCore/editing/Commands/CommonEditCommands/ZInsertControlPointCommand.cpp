#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "visuals/ZShape.h"

ZInsertControlPointCommand::ZInsertControlPointCommand(ZShape *shape, int index, int kind,
                                                       const QPointF &p1, const QPointF &p2,
                                                       const QPointF &p3, QUndoCommand *parent)
    : QUndoCommand(parent), m_shape(shape), m_p1(p1), m_p2(p2), m_p3(p3), m_index(index),
      m_kind(kind)
{ }

ZInsertControlPointCommand::~ZInsertControlPointCommand() = default;

void ZInsertControlPointCommand::redo()
{
    if (!ZCommandMerge::alive(m_shape) || m_inserted)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    const int before = geometry->controlPointCount();
    geometry->insertControlPoint(m_index, m_kind, m_p1, m_p2, m_p3);
    // A geometry ignores an insertion it cannot take; undo must then remove nothing.
    m_inserted = geometry->controlPointCount() > before;
}

void ZInsertControlPointCommand::undo()
{
    if (!ZCommandMerge::alive(m_shape) || !m_inserted)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    geometry->removeControlPoint(m_index, m_kind, false, m_p1, m_p2, m_p3);
    m_inserted = false;
}
