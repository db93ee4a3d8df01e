#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/ZStyleShape.h"

#include <QPointer>
#include <QRectF>

class ZPage;
class ZSymbol;

// Base of the commands that replace a symbol's shape visual by a new shape converted from it.
// The new visual, made by the first redo and reused by later ones, takes the old one's name
// and style and the editor rectangle its conversion gives; undo puts the old visual back.
//
// Both redo and undo clear the selection and activate the selection tool. A conversion that
// makes nothing leaves the symbol unchanged. The command owns the visual that is not on the
// symbol: the old one while done, the new one while undone.
class ZEKRACORE_EXPORT ZConvertShapeCommand : public ZUndoCommand
{
public:
    ~ZConvertShapeCommand() override;

    void undo() override;
    void redo() override;

    ZStyleShape *oldVisual() const { return m_oldVisual.data(); }
    ZStyleShape *newVisual() const { return m_newVisual.data(); }

protected:
    // The page is the page the symbol lies on.
    ZConvertShapeCommand(ZPage *page, ZSymbol *symbol);

    // The new visual with its geometry converted from the old one's, in the visual's own
    // coordinates, and in editorRect the symbol's editor rectangle for it; null when there is
    // nothing to convert. Owned by the caller.
    virtual ZStyleShape *convert(QRectF *editorRect) = 0;

    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_symbol;
    QPointer<ZStyleShape> m_oldVisual;

private:
    QPointer<ZStyleShape> m_newVisual;
};
