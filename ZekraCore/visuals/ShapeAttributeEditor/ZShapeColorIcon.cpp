/*
 * Paints two layered brushes read from a shape at paint time, so no part of the style is cached
 * here. The setters and the shape's change signals only ask for a repaint, and paint() then
 * fetches the fill or the stroke afresh. The shape is held weakly, so it may vanish between two
 * repaints.
 */
#include "visuals/ShapeAttributeEditor/ZShapeColorIcon.h"

#include "visuals/ZStyleShape.h"

#include <QPainter>

ZShapeColorIcon::ZShapeColorIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(80, 26);
}

ZShapeColorIcon::~ZShapeColorIcon() = default;

QObject *ZShapeColorIcon::shape() const
{
    return m_shape.data();
}

void ZShapeColorIcon::setShape(QObject *shape)
{
    if (shape == m_shape.data())
        return;
    // Without this the former shape would go on repainting the item after a switch.
    disconnect(m_strokeConnection);
    disconnect(m_fillConnection);
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    m_shape = styleShape;
    if (styleShape) {
        m_strokeConnection = connect(styleShape, &ZStyleShape::strokeChanged, this,
                                     &ZShapeColorIcon::shapeDataChanged);
        m_fillConnection = connect(styleShape, &ZStyleShape::fillChanged, this,
                                   &ZShapeColorIcon::shapeDataChanged);
    }
    emit shapeChanged();
    update();
}

void ZShapeColorIcon::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
    update();
}

void ZShapeColorIcon::shapeDataChanged()
{
    update();
}

void ZShapeColorIcon::paint(QPainter *painter)
{
    auto *shape = qobject_cast<ZStyleShape *>(m_shape.data());
    if (!shape)
        return;
    QBrush first;
    QBrush second;
    if (m_type == 0) {
        const ZStyleShape::Fill fill = shape->fill();
        first = fill.background;
        second = fill.brush;
    } else {
        const ZStyleShape::Stroke stroke = shape->stroke();
        first = stroke.penBackground;
        second = stroke.pen.brush();
    }
    const QRectF rect(0, 0, width(), height());
    // The background goes down first and shows through wherever the second brush is transparent or
    // patterned.
    painter->fillRect(rect, first);
    painter->fillRect(rect, second);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black));
    // A one pixel outline reaches one pixel past the size given: for an item of 80 by 26 the
    // rectangle is 79 by 25, and its right and bottom edges fall on the last pixels, 79 and 25.
    painter->drawRect(QRect(0, 0, int(width() - 1), int(height() - 1)));
}
