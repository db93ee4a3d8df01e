#include "visuals/ZStyleShape.h"

#include <QColor>

ZStyleShape::ZStyleShape(bool collectStyle, ZSymbol *symbol)
    : ZShape(symbol),
      m_collectStyle(collectStyle),
      m_pen(QBrush(Qt::black), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
      m_brush(QColor(128, 200, 200, 255), Qt::SolidPattern)
{
}

ZStyleShape::~ZStyleShape() = default;

void ZStyleShape::setPen(const QPen &pen)
{
    m_pen = pen;
    emit strokeChanged();
}

void ZStyleShape::setBrush(const QBrush &brush)
{
    m_brush = brush;
    emit fillChanged();
}

void ZStyleShape::setPenFillStyle(int style)
{
    // Only values of Qt::BrushStyle; QBrush itself refuses the gradient and texture styles,
    // which need more than a style value.
    if (style >= Qt::NoBrush && style <= Qt::TexturePattern) {
        QBrush brush = m_pen.brush();
        brush.setStyle(static_cast<Qt::BrushStyle>(style));
        m_pen.setBrush(brush);
    }
    emit strokeChanged();
}
