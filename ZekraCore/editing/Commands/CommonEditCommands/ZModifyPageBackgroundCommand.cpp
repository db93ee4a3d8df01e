#include "editing/Commands/CommonEditCommands/ZModifyPageBackgroundCommand.h"

#include "document/ZBackground.h"
#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"

ZModifyPageBackgroundCommand::ZModifyPageBackgroundCommand(ZStage *stage, ZBackground *background)
    : m_newBackground(background), m_oldBackground(stage ? stage->background() : nullptr),
      m_stage(stage)
{
    setText(QStringLiteral("修改背景"));
    updateOwnership();
}

ZModifyPageBackgroundCommand::~ZModifyPageBackgroundCommand()
{
    if (m_ownsNew)
        delete m_newBackground.data();
    if (m_ownsOld)
        delete m_oldBackground.data();
}

void ZModifyPageBackgroundCommand::undo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = false;
    apply(m_oldBackground.data());
}

void ZModifyPageBackgroundCommand::redo()
{
    if (!ZCommandMerge::alive(m_stage))
        return;
    m_done = true;
    apply(m_newBackground.data());
}

void ZModifyPageBackgroundCommand::apply(ZBackground *background)
{
    m_stage->setBackground(background, false);
    updateOwnership();
    // While a symbol is edited its element stays the edit element.
    ZDesigner &d = designer();
    if (!d.editSymbol())
        d.setEditElement(m_stage->background());
}

void ZModifyPageBackgroundCommand::updateOwnership()
{
    const ZBackground *current = m_stage ? m_stage->background() : nullptr;
    m_ownsNew = m_newBackground && m_newBackground.data() != current;
    m_ownsOld = m_oldBackground && m_oldBackground.data() != current;
}
