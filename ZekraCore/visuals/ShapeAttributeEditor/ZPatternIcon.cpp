/*
 * Paints a pattern swatch and keeps it current: each setter emits dataChanged, even for an
 * unchanged value, and the constructor's connection turns that signal into a repaint.
 */
#include "visuals/ShapeAttributeEditor/ZPatternIcon.h"

#include <QPainter>

ZPatternIcon::ZPatternIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &ZPatternIcon::dataChanged, this, [this]() { update(); });
}

ZPatternIcon::~ZPatternIcon() = default;

void ZPatternIcon::setFrontColor(const QColor &color)
{
    m_frontBrush.setColor(color);
    emit dataChanged();
}

void ZPatternIcon::setBackgroundColor(const QColor &color)
{
    if (m_backgroundBrush.style() == Qt::NoBrush)
        m_backgroundBrush.setStyle(Qt::SolidPattern);
    m_backgroundBrush.setColor(color);
    emit dataChanged();
}

void ZPatternIcon::setStyle(int style)
{
    // Gradient and texture styles need more than a style; QBrush refuses them.
    if (style >= Qt::NoBrush && style <= Qt::DiagCrossPattern)
        m_frontBrush.setStyle(static_cast<Qt::BrushStyle>(style));
    emit dataChanged();
}

void ZPatternIcon::paint(QPainter *painter)
{
    painter->save();
    if (m_frontBrush.style() == Qt::NoBrush && m_backgroundBrush.style() == Qt::NoBrush)
        painter->setPen(QPen(Qt::black, 1));
    else
        painter->setPen(Qt::NoPen);
    // Leaves a margin of 2 on each side: a 40 by 20 item gives a 36 by 16 rectangle. Fractions of
    // the item's size are dropped.
    const QRect rect(2, 2, int(width()) - 4, int(height()) - 4);
    // The background goes first so that it shows through the gaps of the front pattern.
    painter->setBrush(m_backgroundBrush);
    painter->drawRect(rect);
    painter->setBrush(m_frontBrush);
    painter->drawRect(rect);
    painter->restore();
}
