#pragma once

#include "editing/Commands/CommonEditCommands/ZConvertShapeCommand.h"
#include "runtime/ZekraCoreExport.h"

class ZPage;
class ZSymbol;

// Turns a shape into an editable path shape: the symbol's visual is replaced by a path shape
// (createPathShapeVisual) holding the geometry's outline, with the old visual's name and
// style. An open line with an arrow head at either end contributes its filled stroke outline
// (lineStrokeOutline) instead of its centre line. The outline is taken in the visual's own
// coordinates, so a rotated symbol keeps its look. Undo puts the old visual back. The new
// visual is made by the first redo and reused by later ones.
//
// Both redo and undo clear the selection and activate the selection tool. A shape without a
// geometry or without an outline, or a path template that cannot be made, leaves the symbol
// unchanged. The command owns the visual that is not on the symbol: the old one while done,
// the new one while undone.
class ZEKRACORE_EXPORT ZShapeToPathCommand : public ZConvertShapeCommand
{
public:
    // The symbol's visual must be a style shape (ZSymbol::isShapeVisual); the page is the page
    // the symbol lies on.
    ZShapeToPathCommand(ZPage *page, ZSymbol *symbol);

private:
    ZStyleShape *convert(QRectF *editorRect) override;
};
