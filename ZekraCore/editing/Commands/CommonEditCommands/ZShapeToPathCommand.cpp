#include "editing/Commands/CommonEditCommands/ZShapeToPathCommand.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

ZShapeToPathCommand::ZShapeToPathCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_symbol(symbol),
      m_oldVisual(symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr)
{
    setText(QStringLiteral("转为路径"));
    Q_ASSERT_X(symbol && symbol->isShapeVisual(), "ZShapeToPathCommand",
               "the symbol's visual is a shape");
}

ZShapeToPathCommand::~ZShapeToPathCommand()
{
    deleteUnshownVisuals(m_symbol.data(), m_oldVisual.data(), m_newVisual.data());
}

void ZShapeToPathCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol, m_oldVisual))
        return;
    m_done = true;
    designer().unselectAll();
    if (m_newVisual) {
        m_symbol->setVisual(m_newVisual.data(), false);
        selector().setIsUsing(true);
        return;
    }

    ZGeometry *geometry = m_oldVisual->geometry();
    if (!geometry)
        return;
    // The outline in the visual's own coordinates: the new visual takes the old one's place
    // in the symbol, so the symbol's placement and rotation apply to it as they did.
    QPainterPath path = geometry->path();
    if (!geometry->isClosed() && (geometry->arrowBeginType() != 0 || geometry->arrowEndType() != 0))
        path = lineStrokeOutline(m_oldVisual.data());
    if (path.isEmpty())
        return;
    ZStyleShape *visual = createPathShapeVisual();
    if (!visual)
        return;
    auto *pathGeometry = qobject_cast<ZShapePath *>(visual->geometry());
    const QRectF bounds = path.boundingRect();
    pathGeometry->setPath(path);
    pathGeometry->setRect(bounds);
    if (!m_oldVisual->storedName().isEmpty())
        visual->setName(m_oldVisual->storedName());
    visual->copyStyleFrom(m_oldVisual.data());
    m_newVisual = visual;
    m_symbol->setVisual(visual, false);
    // The outline's own box: the old editor rectangle would squeeze the stroke outline of an
    // arrowed line into the box of its centre line.
    m_symbol->adjustEditorRectOnSelf(bounds, false);
    selector().setIsUsing(true);
}

void ZShapeToPathCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol, m_oldVisual))
        return;
    m_done = false;
    designer().unselectAll();
    m_symbol->setVisual(m_oldVisual.data(), false);
    selector().setIsUsing(true);
}
