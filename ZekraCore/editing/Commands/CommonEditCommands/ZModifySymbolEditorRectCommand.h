#pragma once

#include "document/ZSymbolVisualState.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QRectF>

class ZSymbol;

// Sets a symbol's editor rectangle (in the symbol's own coordinates), which resizes, moves or
// flips its visual. Undo gives the visual its saved state back, as it was when the command
// was made: a group symbol (a page visual) has each symbol in it, at any depth, put back
// with its saved position, rotation and visual state (computing the rectangle back would
// not undo a flip of its members, nor a text that reflowed at the new size, and a group scaled
// unevenly with a turned symbol in it has a box that does not scale back). A map sheet, a page
// visual with a size and extent of its own, gets both back before its members. The first redo
// sets the rectangle and keeps the state it made; every later redo gives that state back, so
// redoing after an undo gives the numbers of the first redo, whatever they rounded to.
//
// A visual may refuse the rectangle (a framed or decorated symbol past the document's size
// limit) and stay as it was. Pushing even such a command would drop the stack's redo steps, so
// the history makes the change before it pushes (prepare()) and pushes only a change made.
//
// Merges (ZCommandId::Attribute) with a newer edit of the same symbol carrying the same merge
// id above 0; a merged command keeps its first old rectangle and visual state and takes the
// newer command's rectangle and the state its redo made.
class ZEKRACORE_EXPORT ZModifySymbolEditorRectCommand : public ZUndoCommand
{
public:
    // mergeId is truncated to a 64-bit integer (a value outside that range never merges). A
    // rectangle with a coordinate that is not a finite number is not taken: the command
    // keeps the current rectangle.
    ZModifySymbolEditorRectCommand(ZSymbol *symbol, const QRectF &rect, double mergeId);
    ~ZModifySymbolEditorRectCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::Attribute; }
    bool mergeWith(const QUndoCommand *other) override;
    // Makes the change now, before the push; the push's redo then does nothing more. False when
    // the visual (not a page visual) kept its saved state: the rectangle was refused or changed
    // nothing, and the command is not to be pushed.
    bool prepare();

private:
    QPointer<ZSymbol> m_symbol;
    QRectF m_old;
    QRectF m_new;
    // The visual's state when the command was made, and after its first redo; the second is
    // empty while the command has never been redone.
    ZSymbolVisualState m_before;
    ZSymbolVisualState m_after;
    ZMergeId m_mergeId = kNoMergeId;
    // True from prepare() until the redo of the push, which it skips.
    bool m_prepared = false;
};
