/*
 * Runs a control point edit, supplied by subclasses as change and reverse, and pairs it with
 * snapshots of the geometry. The first successful redo takes the snapshots before and after the
 * change; undo and later redos repeat the edit and then restore the matching one.
 */
#include "editing/Commands/CommonEditCommands/ZControlPointCommand.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "visuals/ZShape.h"

ZControlPointCommand::ZControlPointCommand(ZShape *shape, int index, int kind, const QPointF &p1,
                                           const QPointF &p2, const QPointF &p3,
                                           QUndoCommand *parent)
    : QUndoCommand(parent), m_shape(shape), m_p1(p1), m_p2(p2), m_p3(p3), m_index(index),
      m_kind(kind)
{ }

ZControlPointCommand::~ZControlPointCommand() = default;

bool ZControlPointCommand::prepare()
{
    redo();
    m_prepared = true;
    return m_made;
}

void ZControlPointCommand::redo()
{
    // Clearing the flag limits the skip to one redo; a redo after an undo makes the change again.
    if (m_prepared) {
        m_prepared = false;
        return;
    }
    if (!ZCommandMerge::alive(m_shape) || m_made)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // m_newState stays empty until a change is made, so after an ignored attempt the next redo
    // still counts as the first.
    const bool first = m_newState.isEmpty();
    const QJsonObject before = first ? ZGeometryState::read(geometry) : QJsonObject();
    switch (change(geometry)) {
    case Outcome::Refused:
        // The stack drops the obsolete command, so no step is recorded.
        setObsolete(true);
        return;
    // m_made stays false, so a later undo does nothing.
    case Outcome::Ignored:
        return;
    case Outcome::Made:
        break;
    }
    m_made = true;
    if (first) {
        m_oldState = before;
        m_newState = ZGeometryState::read(geometry);
    } else {
        ZGeometryState::restore(geometry, m_newState);
    }
}

void ZControlPointCommand::undo()
{
    if (!ZCommandMerge::alive(m_shape) || !m_made)
        return;
    ZGeometry *geometry = m_shape->geometry();
    if (!geometry)
        return;
    // The opposite change goes through the geometry, so that what follows the points sees
    // it; the state read back mends what it left behind.
    reverse(geometry);
    ZGeometryState::restore(geometry, m_oldState);
    m_made = false;
}
