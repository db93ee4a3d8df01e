#include "canvas/ZDrawMagic.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The sides of the pixels, as directed edges between the corners of the pixel grid; the
// opaque pixel lies on the right of its edge (y points down), so outer contours run clockwise
// on screen and hole contours anticlockwise.
enum Direction : uchar { East = 1, South = 2, West = 4, North = 8 };

Direction turnRight(Direction d)
{
    return d == North ? East : Direction(d << 1);
}

Direction turnLeft(Direction d)
{
    return d == East ? North : Direction(d >> 1);
}

QPoint step(Direction d)
{
    switch (d) {
    case East:
        return QPoint(1, 0);
    case South:
        return QPoint(0, 1);
    case West:
        return QPoint(-1, 0);
    default:
        return QPoint(0, -1);
    }
}

} // namespace

QImage magicWandMask(const QImage &raster, const QPoint &seed, int tolerance)
{
    QImage mask(raster.size(), QImage::Format_ARGB32);
    mask.fill(0);
    if (raster.isNull() || !raster.rect().contains(seed))
        return mask;
    const QImage source = raster.format() == QImage::Format_ARGB32_Premultiplied
        ? raster
        : raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    const QRgb seedColour =
        qUnpremultiply(reinterpret_cast<const QRgb *>(source.constScanLine(seed.y()))[seed.x()]);
    const int redMin = qRed(seedColour) - tolerance;
    const int redMax = qRed(seedColour) + tolerance;
    const int greenMin = qGreen(seedColour) - tolerance;
    const int greenMax = qGreen(seedColour) + tolerance;
    const int blueMin = qBlue(seedColour) - tolerance;
    const int blueMax = qBlue(seedColour) + tolerance;

    const auto accepted = [=](const QRgb *line, int x) {
        const QRgb colour = qUnpremultiply(line[x]);
        const int red = qRed(colour);
        const int green = qGreen(colour);
        const int blue = qBlue(colour);
        return red > redMin && red < redMax && green > greenMin && green < greenMax &&
            blue > blueMin && blue < blueMax;
    };
    const auto sourceLine = [&source](int y) {
        return reinterpret_cast<const QRgb *>(source.constScanLine(y));
    };
    const auto maskLine = [&mask](int y) { return reinterpret_cast<QRgb *>(mask.scanLine(y)); };

    // Span by span: each seed taken grows into the accepted run of its row, and the runs
    // above and below it that touch the run are seeded in turn. The mask marks what is taken.
    std::vector<QPoint> seeds { seed };
    while (!seeds.empty()) {
        const QPoint at = seeds.back();
        seeds.pop_back();
        const int y = at.y();
        const QRgb *line = sourceLine(y);
        QRgb *out = maskLine(y);
        if (out[at.x()] || !accepted(line, at.x()))
            continue;
        int left = at.x();
        while (left > 0 && !out[left - 1] && accepted(line, left - 1))
            --left;
        int right = at.x();
        while (right + 1 < width && !out[right + 1] && accepted(line, right + 1))
            ++right;
        std::fill(out + left, out + right + 1, 0xFFFFFFFFu);
        for (const int row : { y - 1, y + 1 }) {
            if (row < 0 || row >= height)
                continue;
            const QRgb *nextLine = sourceLine(row);
            const QRgb *nextOut = maskLine(row);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool open = !nextOut[x] && accepted(nextLine, x);
                if (open && !inRun)
                    seeds.push_back(QPoint(x, row));
                inRun = open;
            }
        }
    }
    return mask;
}

QList<ZMaskPolygon> maskOutlinePolygons(const QImage &image)
{
    QList<ZMaskPolygon> polygons;
    const QImage mask = image.hasAlphaChannel() && image.depth() == 32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    const int width = mask.width();
    const int height = mask.height();
    if (width <= 0 || height <= 0)
        return polygons;
    const auto opaque = [&mask, width, height](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
            qAlpha(reinterpret_cast<const QRgb *>(mask.constScanLine(y))[x]) != 0;
    };
    // The edges leaving each grid corner, one byte of Direction bits per corner.
    const int stride = width + 1;
    std::vector<uchar> edges(size_t(stride) * size_t(height + 1), 0);
    const auto at = [stride](int x, int y) { return size_t(y) * size_t(stride) + size_t(x); };
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            any = true;
            if (!opaque(x, y - 1))
                edges[at(x, y)] |= East;
            if (!opaque(x + 1, y))
                edges[at(x + 1, y)] |= South;
            if (!opaque(x, y + 1))
                edges[at(x + 1, y + 1)] |= West;
            if (!opaque(x - 1, y))
                edges[at(x, y + 1)] |= North;
        }
    }
    if (!any)
        return polygons;
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; x <= width; ++x) {
            while (edges[at(x, y)]) {
                const QPoint start(x, y);
                uchar &startBits = edges[at(x, y)];
                const Direction first = (startBits & East) ? East
                    : (startBits & South)                  ? South
                    : (startBits & West)                   ? West
                                                           : North;
                startBits &= uchar(~first);
                QPolygonF polygon;
                polygon.append(QPointF(start));
                qint64 twiceArea = 0;
                QPoint corner = start;
                Direction heading = first;
                for (;;) {
                    const QPoint next = corner + step(heading);
                    twiceArea += qint64(corner.x()) * next.y() - qint64(next.x()) * corner.y();
                    corner = next;
                    // Where two opaque pixels meet only at this corner the contour turns
                    // right, round its own pixel: diagonal pixels are not joined.
                    Direction turn = heading;
                    bool closed = false;
                    for (const Direction candidate :
                         { turnRight(heading), heading, turnLeft(heading) }) {
                        if (corner == start && candidate == first) {
                            closed = true;
                            break;
                        }
                        if (edges[at(corner.x(), corner.y())] & candidate) {
                            turn = candidate;
                            break;
                        }
                    }
                    if (closed)
                        break;
                    edges[at(corner.x(), corner.y())] &= uchar(~turn);
                    if (turn != heading)
                        polygon.append(QPointF(corner));
                    heading = turn;
                }
                polygons.append({ polygon, twiceArea < 0 });
            }
        }
    }
    return polygons;
}

QPainterPath maskOutline(const QImage &mask)
{
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    for (const ZMaskPolygon &piece : maskOutlinePolygons(mask)) {
        outline.addPolygon(piece.polygon);
        outline.closeSubpath();
    }
    return outline;
}

ZDrawMagic::ZDrawMagic(ZCanvasEditor *editor) : ZAbstractDrawTool(editor) { }

ZDrawMagic::~ZDrawMagic() = default;

void ZDrawMagic::mousePressEvent(QMouseEvent *event)
{
    setPath(QPainterPath());
    m_wandPath = QPainterPath();
    ZCanvasEditor *e = editor();
    ZCanvas *canvas = e ? e->canvas() : nullptr;
    const QImage *raster = e ? e->raster() : nullptr;
    if (!canvas || !raster || raster->isNull())
        return;
    // Read in place: nothing changes the raster while the wand reads it on this thread.
    const QImage &image = *raster;
    const QPointF local = e->mapToCanvasLocal(QPointF(event->pos()));
    const QPoint seed(int(std::floor(local.x())), int(std::floor(local.y())));
    m_tolerance = MagicWandTolerance;
    m_seedColor = image.rect().contains(seed) ? QColor::fromRgba(qUnpremultiply(image.pixel(seed)))
                                              : QColor();
    const QImage mask = magicWandMask(image, seed, m_tolerance);
    m_wandPath = maskOutline(mask).translated(canvas->bbxOnSelf().topLeft());
}

void ZDrawMagic::mouseReleaseEvent(QMouseEvent *)
{
    setPath(m_wandPath);
    if (ZCanvasEditor *e = editor())
        e->update();
}
