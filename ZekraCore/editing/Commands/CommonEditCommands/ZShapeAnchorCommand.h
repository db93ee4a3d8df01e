#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QPointer>
#include <QUndoCommand>

class ZShape;
class ZSymbol;

// Attaches the begin (or end) terminal of a line shape to anchor point anchorIndex of another
// symbol, or frees it with a null symbol (ZShape::setBeginAnchor / setEndAnchor); undo
// restores the anchor the shape had when the command was built. Text "ModifyShapeAnchor".
// Nothing without a shape. An anchor symbol that has been deleted in the meantime reads as
// null, so that end is freed.
//
// Attaching moves the terminal point onto the anchor point. When undo frees the end (it was
// free before), the terminal point goes back to where it was when the command was built, so
// the line is as it was.
class ZEKRACORE_EXPORT ZShapeAnchorCommand : public QUndoCommand
{
public:
    ZShapeAnchorCommand(ZShape *shape, bool begin, ZSymbol *anchor, int anchorIndex,
                        QUndoCommand *parent = nullptr);
    ~ZShapeAnchorCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(ZSymbol *anchor, int index);

    QPointer<ZShape> m_shape;
    bool m_begin;
    QPointer<ZSymbol> m_newAnchor;
    int m_newIndex;
    QPointer<ZSymbol> m_oldAnchor;
    int m_oldIndex = -1;
    // The terminal point's position when the command was built, when it has one.
    QPointF m_oldPoint;
    bool m_hasOldPoint = false;
};
