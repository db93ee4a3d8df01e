#pragma once

#include "document/ZSymbol.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>

class ZPage;

// Combines shape symbols into one path shape by a boolean operation. The shapes' outlines are
// taken in page coordinates (lineStrokeOutline for an open line that is combined with others
// by a boolean operation or has an arrow head), the lower ones united (merge type -1: simply
// added), and the chosen operation is applied between that region and the topmost shape:
// 0 intersect, 1 unite, 2 subtract (the topmost cut out of the others), 3 exclusive or, -1
// the paths added side by side.
//
// Redo takes the shapes off the page and puts in their place a new symbol named as a new
// shape among the page's symbols with the shapes still counted ("形状4" beside "形状1" to
// "形状3"), at the topmost shape's z, whose path shape
// (createPathShapeVisual) holds the combined outline with the lowest shape's style; the result
// ends up selected. Undo takes the result off and puts the shapes back with the z values they
// had. The result is made by the first redo and reused by later ones. Both activate the
// selection tool.
//
// A combination that leaves an empty outline (an intersection of shapes that do not overlap,
// one shape subtracted from nothing) is refused, like a path template that cannot be made:
// the shapes stay as they are. The command owns the shapes while they are off the page through
// its redo, and the result while it is off the page.
class ZEKRACORE_EXPORT ZShapeGroupCommand : public ZUndoCommand
{
public:
    enum MergeType { Merge = -1, Intersect = 0, Unite = 1, Subtract = 2, Xor = 3 };

    // The shapes are the symbols with a style-shape visual that lie on page (others, nulls and
    // repeats are dropped), in ascending z.
    ZShapeGroupCommand(ZPage *page, const QList<ZSymbol *> &shapes, int type);
    ~ZShapeGroupCommand() override;

    void undo() override;
    void redo() override;

    // The outline the shapes combine into now, in page coordinates; empty when the
    // combination is refused (see the class comment).
    QPainterPath combinedPath() const;

    // The shapes, lowest first, and the result symbol once redo made it.
    QList<ZSymbol *> shapes() const;
    ZSymbol *result() const { return m_result.data(); }

private:
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_result;
    QList<QPointer<ZSymbol>> m_shapes;
    QList<double> m_zValues;
    int m_type;
    // True while the shapes are off the page through this command's redo.
    bool m_applied = false;
};
