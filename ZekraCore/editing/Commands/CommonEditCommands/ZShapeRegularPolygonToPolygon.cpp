/*
 * Supplies the outline step of a shape conversion whose base class holds the symbol and its old
 * visual: it reads the regular polygon's points, closes the ring and returns a new polygon visual,
 * or null when there is nothing to convert.
 */
#include "editing/Commands/CommonEditCommands/ZShapeRegularPolygonToPolygon.h"

#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZStyleShape.h"

ZShapeRegularPolygonToPolygon::ZShapeRegularPolygonToPolygon(ZPage *page, ZSymbol *symbol)
    : ZConvertShapeCommand(page, symbol)
{
    setText(QStringLiteral("转为多边形"));
    Q_ASSERT_X(m_oldVisual && qobject_cast<ZRegularPolygon *>(m_oldVisual->geometry()),
               "ZShapeRegularPolygonToPolygon", "the symbol's visual is a regular polygon shape");
}

ZStyleShape *ZShapeRegularPolygonToPolygon::convert(QRectF *editorRect)
{
    auto *polygon = qobject_cast<ZRegularPolygon *>(m_oldVisual->geometry());
    if (!polygon)
        return nullptr;
    QList<QPointF> points = polygon->polygonPoints();
    if (points.size() <= 2)
        return nullptr;
    // The ring is closed after the size check, so the repeated point cannot lift a two-point
    // outline past it. A triangle's three points become four, the last equal to the first.
    points.append(points.first());
    *editorRect = m_symbol->editorRectOnSelf();
    ZStyleShape *visual = createPolygonShapeVisual();
    if (!visual)
        return nullptr;
    qobject_cast<ZShapePolygon *>(visual->geometry())->setPointList(points, false);
    return visual;
}
