/*
 * Grows a region of similar colour from the points the user presses and drags over, then turns it
 * into a symbol on release or Enter: a traced shape, or a picture cut out along the region. A
 * press grabs the item's area when no grab is held and makes a half-size copy. Colours are
 * compared and marked in the mask at half size, while the region path and the cutout are in
 * full-size units. Pointer positions become seeds, growRegion() uses them up and retraces the path
 * from the whole mask, and createResult() reads that path. Without a grab, seeds are used up but
 * mark nothing.
 */
#include "view/ZMagicMattingCreator.h"

#include "document/ZDesignSelection.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPictureAnalysis.h"
#include "view/ZSmartTools.h"
#include "view/ZWheelZoom.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <cstdlib>

namespace {

constexpr uchar kMarked = 255;

// Truncates to whole pixels before halving, so (7.9, 4.2) becomes (3, 2), an index into the
// half-size image and its mask.
QPoint halfPosition(const QPointF &position)
{
    return QPoint(int(position.x()) / 2, int(position.y()) / 2);
}

} // namespace

ZMagicMattingCreator::ZMagicMattingCreator(QQuickItem *parent) : ZCreator(QString(), parent)
{
    setName(QStringLiteral("SmartShapeCreator"));
    setUsePaintedCanvas(true);
}

ZMagicMattingCreator::~ZMagicMattingCreator() = default;

void ZMagicMattingCreator::setIsShape(bool isShape)
{
    if (isShape == m_isShape)
        return;
    m_isShape = isShape;
    if (isUsing())
        explorer()->setCursor(ZExplorer::CT_MAGIC, 0.0);
    emit isShapeChanged();
}

// The new value counts from the next seed on; pixels already marked stay marked.
void ZMagicMattingCreator::setTolerance(int tolerance)
{
    if (tolerance == m_tolerance)
        return;
    m_tolerance = tolerance;
    emit toleranceChanged();
    update();
}

// Zeroes the mask but keeps its size and both images, so the next press finds a grab and starts a
// new region on it. Asks for no repaint; callers do that.
void ZMagicMattingCreator::clearRegion()
{
    m_mask.fill(0);
    m_regionPath = QPainterPath();
    m_seeds.clear();
}

// Unlike clearRegion(), this empties the mask and frees the images, which forces the next left
// press to grab again.
void ZMagicMattingCreator::dropGrab()
{
    m_mask.clear();
    m_regionPath = QPainterPath();
    m_fullImage = QImage();
    m_halfImage = QImage();
    m_seeds.clear();
}

void ZMagicMattingCreator::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    dropGrab();
    explorer()->setCursor(ZExplorer::CT_MAGIC, 0.0);
}

void ZMagicMattingCreator::onUninstall(ZExplorer *view)
{
    dropGrab();
    explorer()->setCursor(ZExplorer::CT_NORMAL, 0.0);
    ZCreator::onUninstall(view);
}

void ZMagicMattingCreator::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // A grab is reused by later presses. The mask is not cleared here either, so a further
        // press adds its area to the region already marked.
        if (m_halfImage.isNull() || m_mask.isEmpty()) {
            m_fullImage = grabItemArea(this);
            m_halfImage = QImage();
            m_mask.clear();
            if (!m_fullImage.isNull()) {
                const int width = m_fullImage.width() / 2;
                const int height = m_fullImage.height() / 2;
                if (width > 0 && height > 0) {
                    m_halfImage = QImage(width, height, QImage::Format_ARGB32);
                    m_halfImage.fill(Qt::transparent);
                    QPainter painter(&m_halfImage);
                    painter.drawImage(QRect(0, 0, width, height), m_fullImage);
                    painter.end();
                    // One byte per half-size pixel, in rows without padding; growRegionFromSeed()
                    // relies on exactly this size.
                    m_mask = QByteArray(width * height, 0);
                }
            }
        }
        m_seeds.clear();
        m_seeds.append(halfPosition(event->localPos()));
        growRegion();
    } else {
        clearRegion();
    }
    update();
}

void ZMagicMattingCreator::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint target = halfPosition(event->localPos());
    if (m_seeds.isEmpty()) {
        m_seeds.append(target);
    } else {
        // Every point of the line from the last pending seed to the target (Bresenham).
        QPoint from = m_seeds.last();
        const int dx = std::abs(target.x() - from.x());
        const int dy = -std::abs(target.y() - from.y());
        const int sx = from.x() < target.x() ? 1 : -1;
        const int sy = from.y() < target.y() ? 1 : -1;
        int error = dx + dy;
        while (from != target) {
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                from.rx() += sx;
            }
            if (twice <= dx) {
                error += dx;
                from.ry() += sy;
            }
            m_seeds.append(from);
        }
    }
    if (!m_seeds.isEmpty()) {
        growRegion();
        update();
    }
}

void ZMagicMattingCreator::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    growRegion();
    update();
    // With Ctrl held the region stays as it is, so further presses can extend it before a release
    // without Ctrl or Enter creates the result.
    if (m_regionPath.isEmpty() || (event->modifiers() & Qt::ControlModifier))
        return;
    createResult();
}

void ZMagicMattingCreator::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Enter) {
        growRegion();
        update();
        if (!m_regionPath.isEmpty())
            createResult();
    } else if (event->key() == Qt::Key_Escape) {
        clearRegion();
        update();
    }
}

void ZMagicMattingCreator::wheelEvent(QWheelEvent *event)
{
    event->accept();
    setTolerance(ZWheelZoom::turn(event) > 0 ? m_tolerance + 1 : m_tolerance - 1);
}

// Marks the area of each pending seed in turn, then rebuilds the path from the entire mask, so
// earlier areas remain part of it. The seed list is always empty afterwards. Without an installed
// analysis the path becomes empty, and no result is created.
void ZMagicMattingCreator::growRegion()
{
    if (m_seeds.isEmpty())
        return;
    while (!m_seeds.isEmpty())
        growRegionFromSeed(m_seeds.takeFirst());
    if (m_mask.isEmpty())
        return;
    ZPictureAnalysis *analysis = ZPictureAnalysis::installed();
    m_regionPath =
        analysis ? analysis->traceMaskToPath(m_mask, m_halfImage.size()) : QPainterPath();
    // The trace is in half-size pixels; doubling brings it to item units, so (30, 12) becomes (60,
    // 24). Moving the elements in place keeps their types, curve control points included.
    for (int i = 0; i < m_regionPath.elementCount(); ++i) {
        const QPainterPath::Element e = m_regionPath.elementAt(i);
        m_regionPath.setElementPositionAt(i, e.x * 2, e.y * 2);
    }
}

// Breadth-first fill from one seed. Each pixel is compared with the seed's colour, not with its
// neighbour's, so a slow gradient cannot carry the region ever further from the starting colour.
void ZMagicMattingCreator::growRegionFromSeed(const QPoint &seed)
{
    const int width = m_halfImage.width();
    const int height = m_halfImage.height();
    if (width <= 0 || height <= 0 || m_mask.size() != width * height)
        return;
    // A drag can leave the grabbed area; such seeds are dropped before they index the image or the
    // mask.
    if (seed.x() < 0 || seed.y() < 0 || seed.x() >= width || seed.y() >= height)
        return;
    uchar *mask = reinterpret_cast<uchar *>(m_mask.data());
    const auto pixel = [&](int x, int y) {
        return reinterpret_cast<const QRgb *>(m_halfImage.constScanLine(y))[x];
    };
    const QRgb reference = pixel(seed.x(), seed.y());
    // The limit applies to the sum of the three channel differences, and alpha is ignored. With
    // tolerance 10 the limit is 30: against (100, 100, 100), the colour (110, 110, 110) differs by
    // 30 and joins, (111, 110, 110) differs by 31 and does not.
    const int limit = 3 * m_tolerance;
    mask[seed.y() * width + seed.x()] = kMarked;
    QList<QPoint> queue { seed };
    // The queue grows while it is walked, hence the index and the copied point: an append may move
    // the list's storage.
    for (int next = 0; next < queue.size(); ++next) {
        const QPoint p = queue.at(next);
        // Visits the neighbours, diagonals included, clamped to the image edges.
        for (int y = qMax(0, p.y() - 1); y <= qMin(height - 1, p.y() + 1); ++y) {
            for (int x = qMax(0, p.x() - 1); x <= qMin(width - 1, p.x() + 1); ++x) {
                uchar &mark = mask[y * width + x];
                // Skipping marked pixels keeps any pixel from being queued twice, which ends the
                // loop. It also means that growth does not pass through areas marked by earlier
                // seeds.
                if (mark)
                    continue;
                const QRgb c = pixel(x, y);
                const int difference = std::abs(qRed(c) - qRed(reference)) +
                    std::abs(qGreen(c) - qGreen(reference)) + std::abs(qBlue(c) - qBlue(reference));
                if (difference > limit)
                    continue;
                mark = kMarked;
                queue.append(QPoint(x, y));
            }
        }
    }
}

void ZMagicMattingCreator::createResult()
{
    ZSymbol *symbol = nullptr;
    if (m_isShape) {
        symbol = addTracedShapeSymbol(this, m_regionPath);
    } else {
        // Clearing needs an alpha channel, so the grab is converted first; m_fullImage itself
        // stays unchanged for another attempt.
        QImage cutout = m_fullImage.convertToFormat(QImage::Format_ARGB32);
        {
            QPainterPath outside;
            outside.addRect(cutout.rect());
            outside = outside.subtracted(m_regionPath);
            QPainter painter(&cutout);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(outside, Qt::transparent);
        }
        // Trims the cutout to what is left of it. The centre of this rectangle, in item units, is
        // where the picture is dropped, so it lands over its source.
        const QRect opaque = opaqueBounds(cutout);
        if (opaque.isEmpty())
            return;
        const QUrl file = writeCutoutPicture(cutout.copy(opaque));
        if (file.isEmpty())
            return;
        symbol = dropCutoutPicture(this, QRectF(opaque).center(), file);
    }
    if (!symbol)
        return;
    selector().setIsUsing(true);
    ZDesignSelection::current().select(static_cast<QObject *>(symbol), true);
}

void ZMagicMattingCreator::paint(QPainter *painter)
{
    if (m_regionPath.isEmpty())
        return;
    // The path is already in item units, so no scaling is needed. The tint differs between shape
    // and picture mode, and black dashes over a white line keep the outline visible on light and
    // dark pages.
    painter->fillPath(m_regionPath, m_isShape ? QColor(128, 200, 200, 128) : QColor(0, 0, 0, 64));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(m_regionPath);
    painter->setPen(QPen(Qt::black, 0.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(m_regionPath);
}
