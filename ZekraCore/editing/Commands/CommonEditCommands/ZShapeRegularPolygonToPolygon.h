#pragma once

#include "editing/Commands/CommonEditCommands/ZConvertShapeCommand.h"
#include "runtime/ZekraCoreExport.h"

class ZPage;
class ZSymbol;

// Turns a regular polygon shape into an editable polygon: the symbol's visual is replaced by
// a polygon shape (createPolygonShapeVisual) through the regular polygon's outer vertices (and
// inner ones in star mode), closed, with the old visual's name and style, fitted into the old
// editor rectangle. The outline is taken in the visual's own coordinates, so a rotated symbol
// keeps its look. Undo puts the old visual back. The new visual is made by the first redo and
// reused by later ones.
//
// Both redo and undo clear the selection and activate the selection tool. A polygon of fewer
// than 3 points, or a polygon template that cannot be made, leaves the symbol unchanged.
// The command owns the visual that is not on the symbol: the old one while done, the new one
// while undone.
class ZEKRACORE_EXPORT ZShapeRegularPolygonToPolygon : public ZConvertShapeCommand
{
public:
    // The symbol's visual must be a style shape whose geometry is a ZRegularPolygon; the page
    // is the page the symbol lies on.
    ZShapeRegularPolygonToPolygon(ZPage *page, ZSymbol *symbol);

private:
    ZStyleShape *convert(QRectF *editorRect) override;
};
