#include "editing/Commands/CommonEditCommands/ZShapeModifyControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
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
    if (geometry) {
        m_oldPoint = geometry->controlPoint(index);
        m_oldState = ZGeometryState::read(geometry);
    }
}

ZShapeModifyControlPointCommand::~ZShapeModifyControlPointCommand() = default;

void ZShapeModifyControlPointCommand::apply(const QPointF &point, const QJsonObject &state)
{
    if (!ZCommandMerge::alive(m_shape))
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // The point moves as the rule moves it, so that everything that follows a point (anchors,
    // the editor rectangle) sees the move; the state read back mends what the rule derived.
    geometry->setControlPoint(m_index, point, m_modifiers, false);
    ZGeometryState::restore(geometry, state);
}

void ZShapeModifyControlPointCommand::undo()
{
    apply(m_oldPoint, m_oldState);
}

bool ZShapeModifyControlPointCommand::prepare()
{
    redo();
    m_prepared = true;
    return !m_refused;
}

void ZShapeModifyControlPointCommand::redo()
{
    if (m_prepared) {
        m_prepared = false;
        return;
    }
    if (!m_newState.isEmpty()) {
        apply(m_newPoint, m_newState);
        return;
    }
    // The first redo makes the change; what it made is what every later redo gives back.
    if (!ZCommandMerge::alive(m_shape))
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // A move past the size limit of a symbol with a frame or effect is refused: the point stays
    // where it was, so the command changes nothing (and a drag it merges into keeps its last
    // point).
    const bool kept = m_shape->editGeometryWithinLimit(
        [&] { geometry->setControlPoint(m_index, m_newPoint, m_modifiers, false); });
    if (!kept) {
        m_newPoint = m_oldPoint;
        m_refused = true;
    }
    m_newState = ZGeometryState::read(geometry);
    dropWhenUnchanged();
    if (!kept)
        setObsolete(true);
}

void ZShapeModifyControlPointCommand::dropWhenUnchanged()
{
    // A move that leaves the geometry as it was (a handle held at its cap, a drag back to
    // where it started) is no step of its own: the stack drops an obsolete command.
    setObsolete(!m_oldState.isEmpty() && m_newState == m_oldState);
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
        m_newState = newer->m_newState;
        dropWhenUnchanged();
        return true;
    }
    // Rule B: a drag goes on until a command with the end flag has been taken in.
    if (!m_end) {
        m_newPoint = newer->m_newPoint;
        m_newState = newer->m_newState;
        m_end = newer->m_end;
        dropWhenUnchanged();
        return true;
    }
    return false;
}
