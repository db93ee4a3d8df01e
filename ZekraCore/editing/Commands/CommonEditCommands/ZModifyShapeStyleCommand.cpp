/*
 * Switches a shape between two style snapshots taken in the constructor: a copy of the given style
 * for redo and the shape's own style for undo.
 */
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"

#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStyleShape.h"

ZModifyShapeStyleCommand::ZModifyShapeStyleCommand(ZStyleShape *target,
                                                   const ZShapeStyleData *style,
                                                   QUndoCommand *parent)
    : ZUndoCommand(parent), m_target(target)
{
    setText(QStringLiteral("修改样式"));
    Q_ASSERT_X(target, "ZModifyShapeStyleCommand", "target != NULL");
    // Without a style m_newStyle stays null, and undo and redo then change only the done flag.
    if (style) {
        m_newStyle = std::make_unique<ZShapeStyleData>();
        m_newStyle->copyStyleFrom(style);
    }
    if (target) {
        m_oldStyle = std::make_unique<ZShapeStyleData>();
        m_oldStyle->collectFromShape(target);
    }
}

ZModifyShapeStyleCommand::~ZModifyShapeStyleCommand() = default;

void ZModifyShapeStyleCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    m_done = false;
    // Tests the new style although it applies the old one: if redo had nothing to apply, undo must
    // not write the captured style over the shape.
    if (m_newStyle)
        m_oldStyle->applyOnShape(m_target.data());
}

void ZModifyShapeStyleCommand::redo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    m_done = true;
    if (m_newStyle)
        m_newStyle->applyOnShape(m_target.data());
}
