#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "visuals/ZShape.h"

ZInsertControlPointCommand::ZInsertControlPointCommand(ZShape *shape, int index, int kind,
                                                       const QPointF &p1, const QPointF &p2,
                                                       const QPointF &p3, QUndoCommand *parent)
    : QUndoCommand(parent), m_shape(shape), m_p1(p1), m_p2(p2), m_p3(p3), m_index(index),
      m_kind(kind)
{
    setText(QStringLiteral("添加控制点"));
}

ZInsertControlPointCommand::~ZInsertControlPointCommand() = default;

bool ZInsertControlPointCommand::prepare()
{
    redo();
    m_prepared = true;
    return m_inserted;
}

void ZInsertControlPointCommand::redo()
{
    if (m_prepared) {
        m_prepared = false;
        return;
    }
    if (!ZCommandMerge::alive(m_shape) || m_inserted)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    const bool first = m_newState.isEmpty();
    const QJsonObject before = first ? ZGeometryState::read(geometry) : QJsonObject();
    const int count = geometry->controlPointCount();
    // An insertion may grow the geometry (a mark completes a new head): past the size limit of
    // a symbol with a frame or effect it is refused, and the stack drops the obsolete command,
    // so no step is recorded.
    if (!m_shape->editGeometryWithinLimit(
            [&] { geometry->insertControlPoint(m_index, m_kind, m_p1, m_p2, m_p3); })) {
        setObsolete(true);
        return;
    }
    // A geometry ignores an insertion it cannot take; undo must then remove nothing.
    m_inserted = geometry->controlPointCount() > count;
    if (!m_inserted)
        return;
    if (first) {
        m_oldState = before;
        m_newState = ZGeometryState::read(geometry);
    } else {
        ZGeometryState::restore(geometry, m_newState);
    }
}

void ZInsertControlPointCommand::undo()
{
    if (!ZCommandMerge::alive(m_shape) || !m_inserted)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // The point goes as the geometry removes it, so that what follows the points sees the
    // change; the state read back mends what the removal left behind.
    QPointF p1 = m_p1;
    QPointF p2 = m_p2;
    QPointF p3 = m_p3;
    geometry->removeControlPoint(m_index, m_kind, false, p1, p2, p3);
    ZGeometryState::restore(geometry, m_oldState);
    m_inserted = false;
}
