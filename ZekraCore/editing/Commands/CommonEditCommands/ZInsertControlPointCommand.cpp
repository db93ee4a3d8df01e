/*
 * Supplies the two steps a control point command needs: change() inserts the point and reports the
 * outcome, and reverse() removes it by the same index and kind.
 */
#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "visuals/ZShape.h"

ZInsertControlPointCommand::ZInsertControlPointCommand(ZShape *shape, int index, int kind,
                                                       const QPointF &p1, const QPointF &p2,
                                                       const QPointF &p3, QUndoCommand *parent)
    : ZControlPointCommand(shape, index, kind, p1, p2, p3, parent)
{
    setText(QStringLiteral("添加控制点"));
}

ZControlPointCommand::Outcome ZInsertControlPointCommand::change(ZGeometry *geometry)
{
    // The count has to be read before the insertion: 4 points before and 5 after is Made, 4 and 4
    // is Ignored.
    const int count = geometry->controlPointCount();
    if (!m_shape->editGeometryWithinLimit(
            [&] { geometry->insertControlPoint(m_index, m_kind, m_p1, m_p2, m_p3); }))
        return Outcome::Refused;
    // A geometry ignores an insertion it cannot take; undo must then remove nothing.
    return geometry->controlPointCount() > count ? Outcome::Made : Outcome::Ignored;
}

void ZInsertControlPointCommand::reverse(ZGeometry *geometry)
{
    // Local copies are passed so that the call cannot alter the stored points, which the next redo
    // inserts again.
    QPointF p1 = m_p1;
    QPointF p2 = m_p2;
    QPointF p3 = m_p3;
    geometry->removeControlPoint(m_index, m_kind, false, p1, p2, p3);
}
