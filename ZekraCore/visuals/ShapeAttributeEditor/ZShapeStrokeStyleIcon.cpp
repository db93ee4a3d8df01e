/*
 * Draws a sample line either with a shape's pen brush or as an outline that ZLineArrow builds from
 * a pen and a path, filled in black. The arrow types are stored in the ZLineArrow object alone,
 * which this item owns as its QObject parent. A setter that gets a new value signals and asks for
 * a repaint, and paint() works out the line again from the current settings.
 */
#include "visuals/ShapeAttributeEditor/ZShapeStrokeStyleIcon.h"

#include "document/geometry/ZLineArrow.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

ZShapeStrokeStyleIcon::ZShapeStrokeStyleIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_lineArrow(new ZLineArrow(this))
{
    setImplicitSize(150, 26);
    setAntialiasing(true);
}

ZShapeStrokeStyleIcon::~ZShapeStrokeStyleIcon() = default;

void ZShapeStrokeStyleIcon::setStrokeStyle(int style)
{
    if (style == m_strokeStyle)
        return;
    m_strokeStyle = style;
    emit strokeStyleChanged();
    update();
}

int ZShapeStrokeStyleIcon::arrowBeginType() const
{
    return m_lineArrow->beginType();
}

void ZShapeStrokeStyleIcon::setArrowBeginType(int type)
{
    if (type == m_lineArrow->beginType())
        return;
    m_lineArrow->setBeginType(type);
    emit arrowBeginTypeChanged();
    update();
}

int ZShapeStrokeStyleIcon::arrowEndType() const
{
    return m_lineArrow->endType();
}

void ZShapeStrokeStyleIcon::setArrowEndType(int type)
{
    if (type == m_lineArrow->endType())
        return;
    m_lineArrow->setEndType(type);
    emit arrowEndTypeChanged();
    update();
}

void ZShapeStrokeStyleIcon::setIsRound(bool round)
{
    if (round == m_isRound)
        return;
    m_isRound = round;
    emit roundChanged();
    update();
}

ZStyleShape *ZShapeStrokeStyleIcon::styleShape() const
{
    return qobject_cast<ZStyleShape *>(m_styleShape.data());
}

void ZShapeStrokeStyleIcon::setStyleShape(ZStyleShape *shape)
{
    if (static_cast<QObject *>(shape) == m_styleShape.data())
        return;
    disconnect(m_penBrushConnection);
    m_styleShape = shape;
    if (shape)
        m_penBrushConnection = connect(shape, &ZStyleShape::penBrushChanged, this,
                                       &ZShapeStrokeStyleIcon::styleShapePenBrushChanged);
    emit styleShapeChanged();
    update();
}

void ZShapeStrokeStyleIcon::setUseArtStyle(bool use)
{
    if (use == m_useArtStyle)
        return;
    m_useArtStyle = use;
    emit useArtStyleChanged();
    update();
}

void ZShapeStrokeStyleIcon::styleShapePenBrushChanged()
{
    // The plain line does not depend on the shape's pen brush, so a change of it matters only in
    // brush-stroke mode.
    if (m_useArtStyle)
        update();
}

void ZShapeStrokeStyleIcon::paint(QPainter *painter)
{
    const double w = width();
    const double midY = height() / 2;
    QPainterPath line;
    line.moveTo(8, midY);
    line.lineTo(w - 8, midY);
    // Brush-stroke mode without a living shape falls through to the plain line.
    if (ZStyleShape *shape = styleShape(); m_useArtStyle && shape) {
        ZStyleShape::drawPenBrush(shape, painter, line);
        return;
    }
    QPen pen(Qt::black, 2);
    // Values 0 to 5 are taken as Qt::PenStyle, so 1 is a solid line and 2 a dashed one; any other
    // value is looked up as a custom dash pattern.
    if (m_strokeStyle <= 5 && m_strokeStyle >= 0) {
        pen.setStyle(static_cast<Qt::PenStyle>(m_strokeStyle));
    } else {
        const QVector<qreal> pattern = ZStyleShape::customDashPattern(m_strokeStyle);
        if (!pattern.isEmpty())
            pen.setDashPattern(pattern);
        else
            pen.setStyle(Qt::CustomDashLine);
    }
    QPainterPath outline;
    m_lineArrow->drawArrows(pen, line, &outline);
    const QRectF box = outline.boundingRect();
    // A headless line from 8 to width - 8 with a pen 2 wide reaches half a pen further, to 7 and
    // width - 7; an outline with just these edges is kept.
    if (!(qFuzzyCompare(box.left(), 7.0) && qFuzzyCompare(box.right(), w - 7))) {
        // Heads stick out: shorten the line so that the outline spans 8 to width - 8.
        QPainterPath shorter;
        // Each end moves inwards by as much as the outline went past it. At width 150, an outline
        // from 3 to 147 makes the line run from 16 - 3 = 13 to 300 - 16 - 147 = 137, each end 5
        // further in than before.
        shorter.moveTo(16 - box.left(), midY);
        shorter.lineTo(2 * w - 16 - box.right(), midY);
        m_lineArrow->drawArrows(pen, shorter, &outline);
    }
    // The outline is already the area to fill; stroking it as well would thicken the line.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPath(outline);
}
