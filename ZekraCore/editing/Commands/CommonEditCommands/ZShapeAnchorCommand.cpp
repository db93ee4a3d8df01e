/*
 * Changes what one end of a shape is anchored to, as an undoable step. The constructor captures
 * the old anchor, its index and the terminal point; redo and undo both go through apply(), where
 * m_begin chooses the end. Undo may then write the point back as well.
 */
#include "editing/Commands/CommonEditCommands/ZShapeAnchorCommand.h"

#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "visuals/ZShape.h"

ZShapeAnchorCommand::ZShapeAnchorCommand(ZShape *shape, bool begin, ZSymbol *anchor,
                                         int anchorIndex, QUndoCommand *parent)
    : QUndoCommand(QStringLiteral("ModifyShapeAnchor"), parent), m_shape(shape), m_begin(begin),
      m_newAnchor(anchor), m_newIndex(anchorIndex)
{
    if (!shape)
        return;
    m_oldAnchor = begin ? shape->beginAnchor(&m_oldIndex) : shape->endAnchor(&m_oldIndex);
    // Read before the first redo, because attaching moves the point.
    if (ZGeometry *geometry = shape->geometry())
        m_hasOldPoint = geometry->getTerminalPoint(begin, &m_oldPoint);
}

ZShapeAnchorCommand::~ZShapeAnchorCommand() = default;

void ZShapeAnchorCommand::apply(ZSymbol *anchor, int index)
{
    if (!ZCommandMerge::alive(m_shape))
        return;
    if (m_begin)
        m_shape->setBeginAnchor(anchor, index);
    else
        m_shape->setEndAnchor(anchor, index);
}

void ZShapeAnchorCommand::undo()
{
    apply(m_oldAnchor.data(), m_oldIndex);
    // A freed end stays where the anchor had put it: it goes back to its own place.
    if (!ZCommandMerge::alive(m_shape) || m_oldAnchor || !m_hasOldPoint)
        return;
    // Reached when the old anchor is null, either because the end was free at construction or
    // because that anchor has been deleted since.
    if (ZGeometry *geometry = m_shape->geometry())
        geometry->setTerminalPoint(m_begin, m_oldPoint);
}

void ZShapeAnchorCommand::redo()
{
    apply(m_newAnchor.data(), m_newIndex);
}
