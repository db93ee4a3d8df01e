#include "editing/Commands/CommonEditCommands/ZRemoveControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "visuals/ZShape.h"

ZRemoveControlPointCommand::ZRemoveControlPointCommand(ZShape *shape, int index, int kind,
                                                       QUndoCommand *parent)
    : QUndoCommand(parent), m_shape(shape), m_index(index), m_kind(kind)
{
    setText(QStringLiteral("删除控制点"));
}

ZRemoveControlPointCommand::~ZRemoveControlPointCommand() = default;

bool ZRemoveControlPointCommand::prepare()
{
    redo();
    m_prepared = true;
    return m_removed;
}

void ZRemoveControlPointCommand::redo()
{
    if (m_prepared) {
        m_prepared = false;
        return;
    }
    if (!ZCommandMerge::alive(m_shape) || m_removed)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    const bool first = m_newState.isEmpty();
    const QJsonObject before = first ? ZGeometryState::read(geometry) : QJsonObject();
    // The geometry reports the removed point's kind and points; a refused removal reports
    // nothing that undo could put back.
    int kind = m_kind;
    QPointF p1;
    QPointF p2;
    QPointF p3;
    bool removed = false;
    // A removal may grow the geometry (a mark completes a head at twice the length): past the
    // size limit of a symbol with a frame or effect it is refused, and the stack drops the
    // obsolete command, so no step is recorded.
    const bool kept = m_shape->editGeometryWithinLimit(
        [&] { removed = geometry->removeControlPoint(m_index, kind, false, p1, p2, p3); });
    if (!kept) {
        setObsolete(true);
        return;
    }
    if (!removed)
        return;
    m_kind = kind;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
    m_removed = true;
    if (first) {
        m_oldState = before;
        m_newState = ZGeometryState::read(geometry);
    } else {
        ZGeometryState::restore(geometry, m_newState);
    }
}

void ZRemoveControlPointCommand::undo()
{
    if (!ZCommandMerge::alive(m_shape) || !m_removed)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // The point goes back as the geometry inserts it, so that what follows the points sees the
    // change; the state read back mends what the insertion derived differently.
    geometry->insertControlPoint(m_index, m_kind, m_p1, m_p2, m_p3);
    ZGeometryState::restore(geometry, m_oldState);
    m_removed = false;
}
