/*
 * Holds a single path and announces it only when a different one is stored; the bounding box is
 * worked out afresh on each read.
 */
#include "runtime/PainterPathRef.h"

PainterPathRef::PainterPathRef(QObject *parent) : QObject(parent) { }

QPainterPath PainterPathRef::path() const
{
    return m_path;
}

void PainterPathRef::setPath(const QPainterPath &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
}

QRectF PainterPathRef::latLonBBX() const
{
    QRectF box = m_path.boundingRect();
    // moveTop keeps the height: a box from y 10 to 30 gets top 30 and height 20.
    box.moveTop(box.y() + box.height());
    return box;
}
