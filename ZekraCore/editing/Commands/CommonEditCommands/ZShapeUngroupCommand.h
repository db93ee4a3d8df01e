#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>

class ZPage;
class ZSymbol;

// Splits a shape symbol into one path shape symbol per separate outline. The parts of a path
// shape are its outer outlines, each with the holes it holds (ZMath::splitShapesWithHoles);
// any other closed shape gives its outline, an open line its filled stroke outline
// (lineStrokeOutline). Each part becomes a new symbol, which the page names as a new shape
// ("形状3", "形状4"), at the source's z, whose path shape (createPathShapeVisual)
// holds the part in page coordinates with the source's style.
//
// Redo takes the source off the page, puts the pieces on and selects them; undo takes the
// pieces off and puts the source back at its z. The pieces are made by the first redo and
// reused by later ones. Both activate the selection tool. When no piece can be made (no
// outline, no path template) the source stays where it is. The command owns the source while
// it is off the page through its redo, and the pieces while they are off the page.
class ZEKRACORE_EXPORT ZShapeUngroupCommand : public ZUndoCommand
{
public:
    ZShapeUngroupCommand(ZPage *page, ZSymbol *symbol);
    ~ZShapeUngroupCommand() override;

    void undo() override;
    void redo() override;

    ZSymbol *source() const { return m_source.data(); }
    QList<ZSymbol *> pieces() const;

    // The parts a shape symbol splits into, in the coordinates of its visual; empty without a
    // style shape with a geometry.
    static QList<QPainterPath> partsOf(ZSymbol *symbol);

private:
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_source;
    QList<QPointer<ZSymbol>> m_pieces;
    double m_sourceZ = 0;
    // True while the source is off the page through this command's redo.
    bool m_applied = false;
};
