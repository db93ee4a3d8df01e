/*
 * Switches a stage between two backgrounds, the one it had at construction and the one given. Undo
 * and redo differ only in the done flag and in which background they pass to apply(), which sets
 * it, settles ownership and then updates the edit element.
 */
#include "editing/Commands/CommonEditCommands/ZModifyPageBackgroundCommand.h"

#include "document/ZBackground.h"
#include "document/ZDesignSelection.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"

ZModifyPageBackgroundCommand::ZModifyPageBackgroundCommand(ZStage *stage, ZBackground *background)
    : m_backgrounds(background, stage ? stage->background() : nullptr), m_stage(stage)
{
    setText(QStringLiteral("修改背景"));
    updateOwnership();
}

ZModifyPageBackgroundCommand::~ZModifyPageBackgroundCommand() = default;

void ZModifyPageBackgroundCommand::undo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = false;
    apply(m_backgrounds.replaced());
}

void ZModifyPageBackgroundCommand::redo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = true;
    apply(m_backgrounds.replacement());
}

void ZModifyPageBackgroundCommand::apply(ZBackground *background)
{
    m_stage->setBackground(background, false);
    // Has to follow setBackground(): ownership is read from the stage, which would still report
    // the outgoing background before that call.
    updateOwnership();
    // While a symbol is edited its element stays the edit element.
    ZDesignSelection &d = ZDesignSelection::current();
    if (!d.editSymbol())
        d.setEditElement(m_stage->background());
}

void ZModifyPageBackgroundCommand::updateOwnership()
{
    m_backgrounds.follow(m_stage ? m_stage->background() : nullptr);
}
