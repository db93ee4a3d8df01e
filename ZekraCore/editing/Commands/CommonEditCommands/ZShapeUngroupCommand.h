#pragma once

#include "editing/Commands/CommonEditCommands/ZSplitSymbolCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>

class ZPage;
class ZSymbol;

// Splits a shape symbol into one path shape symbol per separate outline. The parts of a path
// shape are its outer outlines, each with the holes it holds (ZMath::splitShapesWithHoles);
// any other closed shape gives its outline, an open line its filled stroke outline
// (lineStrokeOutline). Each part becomes a new symbol, which the page names as a new shape
// ("形状3", "形状4"), at the source's z, whose path shape (createPathShapeVisual)
// holds the part in page coordinates with the source's style.
//
// Redo and undo as ZSplitSymbolCommand gives them; no piece can be made without an outline
// or a path template.
class ZEKRACORE_EXPORT ZShapeUngroupCommand : public ZSplitSymbolCommand
{
public:
    ZShapeUngroupCommand(ZPage *page, ZSymbol *symbol);

    // The parts a shape symbol splits into, in the coordinates of its visual; empty without a
    // style shape with a geometry.
    static QList<QPainterPath> partsOf(ZSymbol *symbol);

private:
    bool buildPieces() override;
    void swapIn(const QList<ZSymbol *> &pieces) override;
};
