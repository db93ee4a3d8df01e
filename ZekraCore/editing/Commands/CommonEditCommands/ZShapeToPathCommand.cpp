/*
 * Supplies the outline step of turning a shape into a path: it picks the geometry's own path or a
 * stroke outline, then loads it into a new path visual and reports its bounds as the editor
 * rectangle.
 */
#include "editing/Commands/CommonEditCommands/ZShapeToPathCommand.h"

#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

ZShapeToPathCommand::ZShapeToPathCommand(ZPage *page, ZSymbol *symbol)
    : ZConvertShapeCommand(page, symbol)
{
    setText(QStringLiteral("转为路径"));
    Q_ASSERT_X(symbol && symbol->isShapeVisual(), "ZShapeToPathCommand",
               "the symbol's visual is a shape");
}

ZStyleShape *ZShapeToPathCommand::convert(QRectF *editorRect)
{
    ZGeometry *geometry = m_oldVisual->geometry();
    if (!geometry)
        return nullptr;
    QPainterPath path = geometry->path();
    // A closed geometry keeps its plain path even if an arrow type is set.
    if (!geometry->isClosed() && (geometry->arrowBeginType() != 0 || geometry->arrowEndType() != 0))
        path = lineStrokeOutline(m_oldVisual.data());
    // Tested before the new visual is made, so an empty outline of either kind returns with
    // nothing to delete.
    if (path.isEmpty())
        return nullptr;
    ZStyleShape *visual = createPathShapeVisual();
    if (!visual)
        return nullptr;
    auto *pathGeometry = qobject_cast<ZShapePath *>(visual->geometry());
    const QRectF bounds = path.boundingRect();
    pathGeometry->setPath(path);
    pathGeometry->setRect(bounds);
    // The outline's own box: the old editor rectangle would squeeze the stroke outline of an
    // arrowed line into the box of its centre line.
    *editorRect = bounds;
    return visual;
}
