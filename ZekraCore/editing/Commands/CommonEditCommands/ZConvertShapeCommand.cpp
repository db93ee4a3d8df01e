/*
 * Swaps a symbol's visual between the old shape and the one a subclass builds in convert(). The
 * first redo converts, styles and installs the new shape; undo and later redos only exchange the
 * two objects held here. The destructor hands both to deleteUnshownVisuals together with the
 * symbol.
 */
#include "editing/Commands/CommonEditCommands/ZConvertShapeCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

ZConvertShapeCommand::ZConvertShapeCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_symbol(symbol),
      m_oldVisual(symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr)
{ }

ZConvertShapeCommand::~ZConvertShapeCommand()
{
    deleteUnshownVisuals(m_symbol.data(), m_oldVisual.data(), m_newVisual.data());
}

void ZConvertShapeCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol, m_oldVisual))
        return;
    m_done = true;
    ZDesignSelection::current().unselectAll();
    // A later redo installs the same object again instead of converting anew, so a pointer taken
    // from newVisual() still names the visual on the symbol after an undo and redo.
    if (m_newVisual) {
        m_symbol->setVisual(m_newVisual.data(), false);
        selector().setIsUsing(true);
        return;
    }
    // The new visual takes the old one's place in the symbol, so the symbol's placement and
    // rotation apply to it as they did.
    QRectF editorRect;
    ZStyleShape *visual = convert(&editorRect);
    if (!visual)
        return;
    if (!m_oldVisual->storedName().isEmpty())
        visual->setName(m_oldVisual->storedName());
    visual->copyStyleFrom(m_oldVisual.data());
    m_newVisual = visual;
    // The visual goes in before the rectangle is adjusted, since the rectangle from convert()
    // belongs to the new shape.
    m_symbol->setVisual(visual, false);
    m_symbol->adjustEditorRectOnSelf(editorRect, false);
    selector().setIsUsing(true);
}

void ZConvertShapeCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol, m_oldVisual))
        return;
    m_done = false;
    ZDesignSelection::current().unselectAll();
    m_symbol->setVisual(m_oldVisual.data(), false);
    selector().setIsUsing(true);
}
