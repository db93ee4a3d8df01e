#include "editing/Commands/CommonEditCommands/ZModifySymbolFrameCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolFrame.h"

ZModifySymbolFrameCommand::ZModifySymbolFrameCommand(ZSymbol *symbol, ZSymbolFrame *frame)
    : m_newFrame(frame), m_oldFrame(symbol ? symbol->frame() : nullptr), m_symbol(symbol)
{
    setText(QStringLiteral("修改边框"));
    updateOwnership();
}

ZModifySymbolFrameCommand::~ZModifySymbolFrameCommand()
{
    if (m_ownsNew)
        delete m_newFrame.data();
    if (m_ownsOld)
        delete m_oldFrame.data();
}

void ZModifySymbolFrameCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    // As setFrame(old, false, false) without the size limit: the frame that goes gives its
    // source its own placement back, and the old frame is put back.
    ZSymbolFrame *current = m_symbol->frame();
    if (current && current != m_oldFrame.data())
        current->resetVisualOffsetAndScale();
    m_symbol->restoreFrame(m_oldFrame.data());
    updateOwnership();
}

void ZModifySymbolFrameCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    // A refusal leaves the old frame on the symbol; updateOwnership() sees it there.
    m_symbol->setFrame(m_newFrame.data(), false, false);
    updateOwnership();
}

void ZModifySymbolFrameCommand::updateOwnership()
{
    const ZSymbolFrame *current = m_symbol ? m_symbol->frame() : nullptr;
    m_ownsNew = m_newFrame && m_newFrame.data() != current;
    m_ownsOld = m_oldFrame && m_oldFrame.data() != current;
}
