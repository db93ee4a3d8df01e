#include "editing/Commands/CommonEditCommands/ZShapeRegularPolygonToPolygon.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZStyleShape.h"

ZShapeRegularPolygonToPolygon::ZShapeRegularPolygonToPolygon(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_symbol(symbol),
      m_oldVisual(symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr)
{
    setText(QStringLiteral("转为多边形"));
    Q_ASSERT_X(m_oldVisual && qobject_cast<ZRegularPolygon *>(m_oldVisual->geometry()),
               "ZShapeRegularPolygonToPolygon", "the symbol's visual is a regular polygon shape");
}

ZShapeRegularPolygonToPolygon::~ZShapeRegularPolygonToPolygon()
{
    deleteUnshownVisuals(m_symbol.data(), m_oldVisual.data(), m_newVisual.data());
}

void ZShapeRegularPolygonToPolygon::redo()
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

    auto *polygon = qobject_cast<ZRegularPolygon *>(m_oldVisual->geometry());
    if (!polygon)
        return;
    // The vertices in the visual's own coordinates: the new visual takes the old one's place
    // in the symbol, so the symbol's placement and rotation apply to it as they did.
    QList<QPointF> points = polygon->polygonPoints();
    if (points.size() <= 2)
        return;
    points.append(points.first());
    const QRectF rect = m_symbol->editorRectOnSelf();
    ZStyleShape *visual = createPolygonShapeVisual();
    if (!visual)
        return;
    qobject_cast<ZShapePolygon *>(visual->geometry())->setPointList(points, false);
    if (!m_oldVisual->storedName().isEmpty())
        visual->setName(m_oldVisual->storedName());
    visual->copyStyleFrom(m_oldVisual.data());
    m_newVisual = visual;
    m_symbol->setVisual(visual, false);
    m_symbol->adjustEditorRectOnSelf(rect, false);
    selector().setIsUsing(true);
}

void ZShapeRegularPolygonToPolygon::undo()
{
    if (!ZCommandMerge::alive(m_symbol, m_oldVisual))
        return;
    m_done = false;
    designer().unselectAll();
    m_symbol->setVisual(m_oldVisual.data(), false);
    selector().setIsUsing(true);
}
