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
    disconnect(m_strokeConnection);
    disconnect(m_fillConnection);
    m_shape = qobject_cast<ZStyleShape *>(shape);
    if (m_shape) {
        m_strokeConnection = connect(m_shape.data(), &ZStyleShape::strokeChanged, this,
                                     &ZShapeColorIcon::shapeDataChanged);
        m_fillConnection = connect(m_shape.data(), &ZStyleShape::fillChanged, this,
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
    if (!m_shape)
        return;
    QBrush first;
    QBrush second;
    if (m_type == 0) {
        const ZStyleShape::Fill fill = m_shape->fill();
        first = fill.background;
        second = fill.brush;
    } else {
        const ZStyleShape::Stroke stroke = m_shape->stroke();
        first = stroke.penBackground;
        second = stroke.pen.brush();
    }
    const QRectF rect(0, 0, width(), height());
    painter->fillRect(rect, first);
    painter->fillRect(rect, second);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black));
    painter->drawRect(QRect(0, 0, int(width() - 1), int(height() - 1)));
}
