#include "resource/Categorize/ZShapeStyleTemplate.h"

#include "document/ZGeometry.h"
#include "visuals/ZLineArrow.h"
#include "visuals/ZStyleShape.h"

#include <cmath>
#include <limits>

ZShapeStyleTemplate::ZShapeStyleTemplate(QObject *parent)
    : QObject(parent), m_lineArrow(new ZLineArrow(this))
{ }

ZShapeStyleTemplate::~ZShapeStyleTemplate() = default;

void ZShapeStyleTemplate::setPen(const QPen &pen)
{
    m_pen = pen;
    emit dataChanged();
}

void ZShapeStyleTemplate::setPenBackground(const QBrush &brush)
{
    m_penBackground = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setBrush(const QBrush &brush)
{
    m_brush = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setBackground(const QBrush &brush)
{
    m_background = brush;
    emit dataChanged();
}

void ZShapeStyleTemplate::setSpan(double span)
{
    if (!std::isfinite(span))
        return;
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    m_span = int(qBound(low, std::trunc(span), high));
}

// ---- the whole style of a shape -------------------------------------------------------------

ZShapeStyleTemplate::ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent)
    : ZShapeStyleTemplate(parent)
{
    Q_ASSERT_X(shape, "ZShapeStyleTemplate", "ss != NULL");
    collectFromShape(shape);
}

void ZShapeStyleTemplate::setFillTexture(const QUrl &url)
{
    m_fillTexture = url;
    emit dataChanged();
}

void ZShapeStyleTemplate::setPenFillTexture(const QUrl &url)
{
    m_penFillTexture = url;
    emit dataChanged();
}

void ZShapeStyleTemplate::collectFromShape(ZStyleShape *shape)
{
    if (!shape)
        return;
    const ZGeometry *geometry = shape->geometry();
    if (geometry && geometry->lineArrow())
        m_lineArrow->copyFrom(*geometry->lineArrow());
    else
        m_lineArrow->copyFrom(ZLineArrow());
    m_pen = shape->pen();
    m_penBackground = shape->penBackground();
    m_brush = shape->brush();
    m_background = shape->background();
    m_fillTexture = shape->fillTexture();
    m_penFillTexture = shape->penFillTexture();
    m_penGradientPara = shape->penGradientPara();
    m_fillGradientPara = shape->fillGradientPara();
    m_usePenBrush = shape->usePenBrush();
    m_color = shape->color();
    setSpan(shape->span());
    m_brushSize = shape->brushSize();
    m_flow = shape->flow();
    m_isTanDirection = shape->isTanDirection();
    m_angle = shape->angle();
    m_sizeOffset = shape->sizeOffset();
    m_angleOffset = shape->angleOffset();
    m_posOffset = shape->posOffset();
    m_flowOffset = shape->flowOffset();
    m_hueOffset = shape->hueOffset();
    m_satOffset = shape->satOffset();
    m_valueOffset = shape->valueOffset();
    m_source = shape->source();
}

void ZShapeStyleTemplate::applyOnShape(ZStyleShape *shape) const
{
    if (!shape)
        return;
    // Through the geometry's setters, which store the values in its arrow object and have the
    // shape draw the heads anew.
    if (ZGeometry *geometry = shape->geometry()) {
        geometry->setArrowBeginType(m_lineArrow->beginType());
        geometry->setArrowEndType(m_lineArrow->endType());
        geometry->setArrowBeginSize(m_lineArrow->beginSize());
        geometry->setArrowEndSize(m_lineArrow->endSize());
    }
    shape->setPen(m_pen);
    shape->setPenBackground(m_penBackground);
    shape->setBrush(m_brush);
    shape->setFillTexture(m_fillTexture);
    shape->setPenFillTexture(m_penFillTexture);
    shape->setBackground(m_background);
    shape->setPenGradientPara(m_penGradientPara);
    shape->setFillGradientPara(m_fillGradientPara);
    shape->setUsePenBrush(m_usePenBrush);
    shape->setColor(m_color);
    shape->setSource(m_source);
    shape->setSpan(m_span);
    shape->setBrushSize(m_brushSize);
    shape->setFlow(m_flow);
    shape->setIsTanDirection(m_isTanDirection);
    shape->setAngle(m_angle);
    shape->setSizeOffset(m_sizeOffset);
    shape->setAngleOffset(m_angleOffset);
    shape->setPosOffset(m_posOffset);
    shape->setFlowOffset(m_flowOffset);
    shape->setHueOffset(m_hueOffset);
    shape->setSatOffset(m_satOffset);
    shape->setValueOffset(m_valueOffset);
}

void ZShapeStyleTemplate::copyStyleFrom(const ZShapeStyleTemplate *other)
{
    if (!other || other == this)
        return;
    m_lineArrow->copyFrom(*other->m_lineArrow);
    m_pen = other->m_pen;
    m_penBackground = other->m_penBackground;
    m_brush = other->m_brush;
    m_background = other->m_background;
    m_fillTexture = other->m_fillTexture;
    m_penFillTexture = other->m_penFillTexture;
    m_penGradientPara = other->m_penGradientPara;
    m_fillGradientPara = other->m_fillGradientPara;
    m_usePenBrush = other->m_usePenBrush;
    m_color = other->m_color;
    m_source = other->m_source;
    m_span = other->m_span;
    m_brushSize = other->m_brushSize;
    m_flow = other->m_flow;
    m_isTanDirection = other->m_isTanDirection;
    m_angle = other->m_angle;
    m_sizeOffset = other->m_sizeOffset;
    m_angleOffset = other->m_angleOffset;
    m_posOffset = other->m_posOffset;
    m_flowOffset = other->m_flowOffset;
    m_hueOffset = other->m_hueOffset;
    m_satOffset = other->m_satOffset;
    m_valueOffset = other->m_valueOffset;
    emit dataChanged();
}
