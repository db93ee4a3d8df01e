#pragma once

#include "canvas/ZLargeBytes.h"
#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <vector>

// A selection held as the raster pixels it selects: a byte per pixel of a box, non-zero for a
// selected pixel. A selection of millions of pieces (a wand click on a photograph) is kept so:
// testing a pixel, moving the selection and clearing its pixels need no outline, and an outline
// is traced only for what is drawn, at the resolution it is drawn at.
class ZEKRACORE_EXPORT ZPixelSelection
{
public:
    ZPixelSelection() = default;
    // inside holds box.width() x box.height() bytes, row by row; a box that does not match its
    // size gives an empty selection.
    ZPixelSelection(const QRect &box, const std::vector<quint8> &inside);
    // As above, the bytes taken as they are (at least box.width() x box.height() of them; the
    // rest is not read).
    ZPixelSelection(const QRect &box, ZLargeBytes inside);

    bool isEmpty() const { return m_box.isEmpty(); }
    // The box given, which holds every selected pixel (raster pixels).
    QRect box() const { return m_box; }
    bool contains(const QPoint &pixel) const;
    // The bytes of raster row y from the box's left edge; y must lie in the box.
    const quint8 *row(int y) const
    {
        return m_inside.data() + size_t(y - m_box.top()) * size_t(m_box.width());
    }

    // The pixel region of the selection moved by origin: the union of the selected pixels'
    // squares each grown by 0.1 (neighbours overlap, so the union has no seams), traced along
    // the pixel borders with a corner only where it turns; pixels that meet only at a corner
    // are joined there. Linear in the box and the outline's length.
    QPainterPath region(const QPointF &origin = QPointF()) const;
    // The outline of the selected pixels inside area (raster pixels) for drawing it: with a
    // cell of 1 the region's contours there; with a larger cell the contours of squares of
    // cell x cell pixels from area's top-left corner, a square taken when any of its pixels
    // is, so a view that shows many pixels on one screen pixel gets an outline of the size it
    // is drawn at. Where the selection goes on beyond area the outline follows area's side:
    // a caller gives an area a little larger than what it shows.
    QPainterPath outline(const QRect &area, int cell) const;

private:
    QRect m_box;
    ZLargeBytes m_inside;
};
