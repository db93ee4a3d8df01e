/*
 * Supplies the two halves of a control point edit: change() removes the point and records what the
 * geometry reported, and reverse() inserts it again from that record.
 */
#include "editing/Commands/CommonEditCommands/ZRemoveControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "visuals/ZShape.h"

ZRemoveControlPointCommand::ZRemoveControlPointCommand(ZShape *shape, int index, int kind,
                                                       QUndoCommand *parent)
    : ZControlPointCommand(shape, index, kind, QPointF(), QPointF(), QPointF(), parent)
{
    setText(QStringLiteral("删除控制点"));
}

ZControlPointCommand::Outcome ZRemoveControlPointCommand::change(ZGeometry *geometry)
{
    // The geometry reports the removed point's kind and points; a refused removal reports
    // nothing that undo could put back.
    int kind = m_kind;
    // Collected in locals, so a refused or ignored removal leaves the members as they were.
    QPointF p1;
    QPointF p2;
    QPointF p3;
    bool removed = false;
    if (!m_shape->editGeometryWithinLimit(
            [&] { removed = geometry->removeControlPoint(m_index, kind, false, p1, p2, p3); }))
        return Outcome::Refused;
    // Here the limit did not object, but the geometry itself removed nothing.
    if (!removed)
        return Outcome::Ignored;
    // The reported kind replaces the requested one, and a later redo passes it in again.
    m_kind = kind;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
    return Outcome::Made;
}

void ZRemoveControlPointCommand::reverse(ZGeometry *geometry)
{
    geometry->insertControlPoint(m_index, m_kind, m_p1, m_p2, m_p3);
}
