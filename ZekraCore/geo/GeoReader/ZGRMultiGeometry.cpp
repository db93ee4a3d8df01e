/*
 * Answers for a group of owned parts by asking each part through its virtual methods and folding
 * the replies together, so nested groups are handled by recursion. Point count and validity look
 * at the own point list alone, and adding parts changes neither.
 */
#include "geo/GeoReader/ZGRMultiGeometry.h"

ZGRMultiGeometry::ZGRMultiGeometry() = default;

ZGRMultiGeometry::~ZGRMultiGeometry()
{
    qDeleteAll(m_parts);
}

ZGRMultiGeometry *ZGRMultiGeometry::clone() const
{
    auto *copy = new ZGRMultiGeometry;
    copy->append(points());
    for (const ZGRGeometry *part : m_parts)
        copy->addPart(part->clone());
    return copy;
}

QRectF ZGRMultiGeometry::boundingRect() const
{
    QRectF rect;
    for (const ZGRGeometry *part : m_parts)
        rect = rect.united(part->boundingRect());
    // A null rectangle can still carry the position of a part's empty bounds, so it is reset to
    // the origin.
    return rect.isNull() ? QRectF(0, 0, 0, 0) : rect;
}

int ZGRMultiGeometry::pointCount() const
{
    return count();
}

int ZGRMultiGeometry::partCount() const
{
    return m_parts.count();
}

int ZGRMultiGeometry::ringCount() const
{
    int n = 0;
    for (const ZGRGeometry *part : m_parts)
        n += part->ringCount();
    return n;
}

void ZGRMultiGeometry::setOrientation(int wanted)
{
    for (ZGRGeometry *part : qAsConst(m_parts))
        part->setOrientation(wanted);
}

QPointF ZGRMultiGeometry::center() const
{
    if (m_parts.isEmpty())
        return QPointF(0, 0);
    // Later parts weigh more: centres at x 0, 4 and 8 give 2, then 5, not the mean 4.
    QPointF c = m_parts.first()->center();
    for (int i = 1; i < m_parts.count(); ++i)
        c = (c + m_parts.at(i)->center()) / 2;
    return c;
}

int ZGRMultiGeometry::type() const
{
    return 5;
}

int ZGRMultiGeometry::basicType() const
{
    if (m_parts.isEmpty())
        return 0;
    const ZGRGeometry *first = m_parts.first();
    // Descends through nested groups until a first part is a simple geometry.
    return first->type() == 5 ? first->basicType() : first->type();
}

bool ZGRMultiGeometry::isValid() const
{
    return !isEmpty();
}

void ZGRMultiGeometry::addPart(ZGRGeometry *part)
{
    if (part)
        m_parts.append(part);
}
