#pragma once

#include "editing/Commands/CommonEditCommands/ZReplacedPart.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZSymbol;
class ZSymbolFrame;

// Replaces a symbol's frame (the new one may be null: no frame); undo puts the old one back
// (null: none). A frame that goes gives the element it framed its own placement back.
//
// Ownership is read from the symbol after every redo and undo: the command owns each of the
// two frames while the symbol does not hold it. A symbol over the size limit refuses the new
// frame, so the old one stays on it even though the command counts as done; the command then
// keeps the new frame and never deletes the old one. Undo puts the old frame back without the
// size limit, so it never leaves the old frame without owner.
class ZEKRACORE_EXPORT ZModifySymbolFrameCommand : public ZUndoCommand
{
public:
    // The old frame is the symbol's frame now.
    ZModifySymbolFrameCommand(ZSymbol *symbol, ZSymbolFrame *frame);
    ~ZModifySymbolFrameCommand() override;

    void undo() override;
    void redo() override;

private:
    void updateOwnership();

    ZReplacedPart<ZSymbolFrame> m_frames;
    QPointer<ZSymbol> m_symbol;
};
