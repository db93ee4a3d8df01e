#include "editing/Commands/CommonEditCommands/ZModifySymbolFrameCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolFrame.h"

ZModifySymbolFrameCommand::ZModifySymbolFrameCommand(ZSymbol *symbol, ZSymbolFrame *frame)
    : m_frames(frame, symbol ? symbol->frame() : nullptr), m_symbol(symbol)
{
    setText(QStringLiteral("修改边框"));
    updateOwnership();
}

ZModifySymbolFrameCommand::~ZModifySymbolFrameCommand() = default;

void ZModifySymbolFrameCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    // As setFrame(old, false, false) without the size limit: the frame that goes gives its
    // source its own placement back, and the old frame is put back.
    ZSymbolFrame *current = m_symbol->frame();
    if (current && current != m_frames.replaced())
        current->resetVisualOffsetAndScale();
    m_symbol->restoreFrame(m_frames.replaced());
    updateOwnership();
}

void ZModifySymbolFrameCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    // A refusal leaves the old frame on the symbol; updateOwnership() sees it there.
    m_symbol->setFrame(m_frames.replacement(), false, false);
    updateOwnership();
}

void ZModifySymbolFrameCommand::updateOwnership()
{
    m_frames.follow(m_symbol ? m_symbol->frame() : nullptr);
}
