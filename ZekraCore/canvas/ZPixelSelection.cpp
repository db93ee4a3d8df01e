#include "canvas/ZPixelSelection.h"

#include <QVector>

#include <algorithm>

namespace {

// Directions of a pixel edge, as bits of a grid vertex's outgoing edges.
enum EdgeBit : quint8 { Right = 1, Down = 2, Left = 4, Up = 8 };

QPoint stepOf(int bit)
{
    switch (bit) {
    case Right:
        return QPoint(1, 0);
    case Down:
        return QPoint(0, 1);
    case Left:
        return QPoint(-1, 0);
    default:
        return QPoint(0, -1);
    }
}

// Turning left and right in y-down coordinates.
int leftOf(int bit)
{
    return bit == Right ? Up : bit == Up ? Left : bit == Left ? Down : Right;
}
int rightOf(int bit)
{
    return bit == Right ? Down : bit == Down ? Left : bit == Left ? Up : Right;
}

// The grown outline of a grid of w x h cells, row(y) giving the bytes of row y (non-zero for a
// cell of the set): the outlines of the set run with its cells on their right; where two cells
// meet only at a corner the outline turns left, which joins them (as their grown squares
// overlap there). Each corner moves 0.1 cell outward along both edges it joins; a grid corner
// (x, y) lies at origin + (x, y) * cell.
template <typename Row>
QPainterPath tracedGrownOutline(int w, int h, Row row, const QPointF &origin, double cell)
{
    if (w <= 0 || h <= 0)
        return QPainterPath();
    const int vw = w + 1;
    std::vector<quint8> edges(size_t(vw) * size_t(h + 1), 0);
    // The rows above and below each line of grid corners, padded by a 0 on either side.
    std::vector<quint8> above(size_t(w) + 2, 0);
    std::vector<quint8> below(size_t(w) + 2, 0);
    const auto load = [&](std::vector<quint8> &out, int y) {
        if (y < 0 || y >= h) {
            std::fill(out.begin(), out.end(), quint8(0));
            return;
        }
        const quint8 *source = row(y);
        for (int x = 0; x < w; ++x)
            out[size_t(x) + 1] = source[x] ? 1 : 0;
    };
    load(below, 0);
    for (int y = 0; y <= h; ++y) {
        quint8 *out = edges.data() + size_t(y) * size_t(vw);
        // a b over c d round grid corner (x, y): a = (x-1, y-1), b = (x, y-1), c = (x-1, y),
        // d = (x, y).
        for (int x = 0; x <= w; ++x) {
            const bool a = above[size_t(x)];
            const bool b = above[size_t(x) + 1];
            const bool c = below[size_t(x)];
            const bool d = below[size_t(x) + 1];
            out[x] = quint8((d && !b ? Right : 0) | (c && !d ? Down : 0) | (a && !c ? Left : 0) |
                            (b && !a ? Up : 0));
        }
        above.swap(below);
        load(below, y + 1);
    }
    // The outward side of an edge is on its left.
    const auto outward = [](int bit) { return QPointF(stepOf(leftOf(bit))); };
    const auto corner = [&](const QPoint &v, int from, int to) {
        return origin + (QPointF(v) + 0.1 * (outward(from) + outward(to))) * cell;
    };

    QPainterPath outline;
    QVector<QPointF> corners;
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x) {
            while (quint8 &startBits = edges[size_t(y) * vw + x]) {
                const QPoint start(x, y);
                const int first = startBits & -startBits;
                int dir = first;
                QPoint v = start;
                corners.clear();
                for (;;) {
                    edges[size_t(v.y()) * vw + v.x()] &= quint8(~dir);
                    v += stepOf(dir);
                    const quint8 here = edges[size_t(v.y()) * vw + v.x()];
                    int next = 0;
                    for (const int candidate : { leftOf(dir), dir, rightOf(dir) }) {
                        if (here & candidate) {
                            next = candidate;
                            break;
                        }
                    }
                    if (!next)
                        break;
                    if (next != dir)
                        corners.append(corner(v, dir, next));
                    dir = next;
                }
                if (dir != first)
                    corners.prepend(corner(start, dir, first));
                if (corners.size() < 4)
                    continue;
                outline.moveTo(corners.first());
                for (int i = 1; i < corners.size(); ++i)
                    outline.lineTo(corners.at(i));
                outline.closeSubpath();
            }
        }
    }
    return outline;
}

} // namespace

ZPixelSelection::ZPixelSelection(const QRect &box, const std::vector<quint8> &inside)
{
    if (box.isEmpty() || inside.size() != size_t(box.width()) * size_t(box.height()))
        return;
    m_box = box;
    m_inside = ZLargeBytes(inside.size());
    std::copy(inside.begin(), inside.end(), m_inside.data());
}

ZPixelSelection::ZPixelSelection(const QRect &box, ZLargeBytes inside)
{
    if (box.isEmpty() || inside.size() < size_t(box.width()) * size_t(box.height()))
        return;
    m_box = box;
    m_inside = std::move(inside);
}

bool ZPixelSelection::contains(const QPoint &pixel) const
{
    return m_box.contains(pixel) && row(pixel.y())[pixel.x() - m_box.left()] != 0;
}

QPainterPath ZPixelSelection::region(const QPointF &origin) const
{
    if (isEmpty())
        return QPainterPath();
    return tracedGrownOutline(
        m_box.width(), m_box.height(), [this](int y) { return row(m_box.top() + y); },
        origin + QPointF(m_box.topLeft()), 1.0);
}

QPainterPath ZPixelSelection::outline(const QRect &area, int cell) const
{
    const QRect part = area & m_box;
    if (part.isEmpty())
        return QPainterPath();
    cell = std::max(1, cell);
    if (cell == 1) {
        const int left = part.left() - m_box.left();
        return tracedGrownOutline(
            part.width(), part.height(),
            [this, &part, left](int y) { return row(part.top() + y) + left; },
            QPointF(part.topLeft()), 1.0);
    }
    // Cells from area's corner, so that they stay where they are while the selection's box
    // changes; a cell is taken when any of its pixels is.
    const int columns = (area.width() + cell - 1) / cell;
    const int rows = (area.height() + cell - 1) / cell;
    std::vector<quint8> cells(size_t(columns) * size_t(rows), 0);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const quint8 *line = row(y) - m_box.left();
        quint8 *out = cells.data() + size_t((y - area.top()) / cell) * size_t(columns);
        for (int x = part.left(); x <= part.right(); ++x) {
            if (line[x])
                out[(x - area.left()) / cell] = 1;
        }
    }
    return tracedGrownOutline(
        columns, rows, [&cells, columns](int y) { return cells.data() + size_t(y) * columns; },
        QPointF(area.topLeft()), double(cell));
}
