#include "editing/Commands/CommonEditCommands/ZModifySymbolVisualCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

ZModifySymbolVisualCommand::ZModifySymbolVisualCommand(ZSymbol *symbol, ZSymbolVisual *visual,
                                                       QUndoCommand *parent)
    : ZUndoCommand(parent), m_symbol(symbol), m_newVisual(visual),
      m_oldVisual(symbol ? symbol->visual() : nullptr)
{
    setText(QStringLiteral("替换图形"));
    updateOwnership();
}

ZModifySymbolVisualCommand::~ZModifySymbolVisualCommand()
{
    if (m_ownsNew)
        delete m_newVisual.data();
    if (m_ownsOld)
        delete m_oldVisual.data();
}

void ZModifySymbolVisualCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    m_symbol->setVisual(m_oldVisual.data(), false);
    updateOwnership();
}

void ZModifySymbolVisualCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    m_symbol->setVisual(m_newVisual.data(), false);
    updateOwnership();
}

void ZModifySymbolVisualCommand::updateOwnership()
{
    const ZSymbolVisual *current = m_symbol ? m_symbol->visual() : nullptr;
    m_ownsNew = m_newVisual && m_newVisual.data() != current;
    m_ownsOld = m_oldVisual && m_oldVisual.data() != current;
}
