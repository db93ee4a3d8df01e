#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"

#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "visuals/ZStyleShape.h"

ZModifyShapeStyleCommand::ZModifyShapeStyleCommand(ZStyleShape *target,
                                                   const ZShapeStyleTemplate *style,
                                                   QUndoCommand *parent)
    : ZUndoCommand(parent), m_target(target)
{
    setText(QStringLiteral("修改样式"));
    Q_ASSERT_X(target, "ZModifyShapeStyleCommand", "target != NULL");
    if (style) {
        m_newStyle.reset(new ZShapeStyleTemplate());
        m_newStyle->copyStyleFrom(style);
    }
    if (target)
        m_oldStyle.reset(new ZShapeStyleTemplate(target));
}

ZModifyShapeStyleCommand::~ZModifyShapeStyleCommand() = default;

void ZModifyShapeStyleCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    m_done = false;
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
