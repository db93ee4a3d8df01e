/*
 * Draws the frame of a map stage, or nothing, by an integer type: the factory turns 1 into a
 * border that strokes two nested black rectangles and any other number into the base class, whose
 * draw leaves the painter untouched.
 */
#include "geo/MapStage/ZMapBorderBase.h"

#include <QPainter>
#include <QPen>

ZMapBorderBase::ZMapBorderBase(QObject *parent) : QObject(parent) { }

ZMapBorderBase::~ZMapBorderBase() = default;

ZMapBorderBase *ZMapBorderBase::createMapBorder(int type)
{
    if (type == 1)
        return new ZMapBorderSolidLine();
    return new ZMapBorderBase();
}

int ZMapBorderBase::getType() const
{
    return 0;
}

void ZMapBorderBase::draw(QPainter *painter, ZMapStage *stage, const QRectF &rect)
{
    Q_UNUSED(painter)
    Q_UNUSED(stage)
    Q_UNUSED(rect)
}

ZMapBorderSolidLine::ZMapBorderSolidLine(QObject *parent) : ZMapBorderBase(parent)
{
    m_borderWidth = 1.0;
}

ZMapBorderSolidLine::~ZMapBorderSolidLine() = default;

int ZMapBorderSolidLine::getType() const
{
    return 1;
}

void ZMapBorderSolidLine::draw(QPainter *painter, ZMapStage *stage, const QRectF &rect)
{
    Q_UNUSED(stage)
    if (!painter)
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    // Each side moves in by one unit: a rectangle of 100 by 80 at (0, 0) gives an inner line of 98
    // by 78 at (1, 1).
    painter->drawRect(QRectF(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2));
    painter->drawRect(rect);
    painter->restore();
}
