#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZLargeBytes.h"
#include "canvas/ZPixelSelection.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// An outline of up to this many path elements is stroked at every paint; a longer one (a
// selection full of holes) is stroked once on a worker and only coloured at each paint.
constexpr int kStrokedElements = 20000;

// An area of up to this many cells is traced on the spot; a larger one on a worker.
constexpr qint64 kTracedCells = 256 * 256;

// The marching colours: bands of kAntsBand pixels, black then white.
constexpr int kAntsBand = 6;

} // namespace

void ZCanvasEditor::paint(QPainter *painter)
{
    m_wholeUpdatePending = false;
    if (m_mobile || !canvas())
        return;
    paintOverlay(painter);
}

void ZCanvasEditor::paintOverlay(QPainter *painter)
{
    updateAuxPoint();
    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(QPolygonF(QVector<QPointF>(m_corners.begin(), m_corners.end())));

    if (m_mode == Select && (hasSelection() || !m_rubberBand.isEmpty())) {
        QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        white.setCosmetic(true);
        QPen ants(Qt::black, 0);
        ants.setCosmetic(true);
        ants.setDashPattern({ 6, 6 });
        ants.setDashOffset(m_dashOffset);
        m_dashOffset = m_dashOffset >= 12 ? 1 : m_dashOffset + 1;
        if (m_pixelSelection)
            paintPixelSelection(painter, white, ants);
        for (const QPainterPath &path :
             { m_pixelSelection ? QPainterPath() : m_selection, m_rubberBand }) {
            if (path.isEmpty())
                continue;
            QPainterPath mapped = path;
            for (int i = 0; i < mapped.elementCount(); ++i) {
                const QPointF p = mapFromCanvas(mapped.elementAt(i));
                mapped.setElementPositionAt(i, p.x(), p.y());
            }
            painter->setBrush(Qt::transparent);
            painter->setPen(white);
            painter->drawPath(mapped);
            painter->setPen(ants);
            painter->drawPath(mapped);
        }
    }
    painter->restore();

    if (m_brush) {
        painter->save();
        m_brush->paint(painter);
        painter->restore();
    }
    if (paintsWithBrushOutline() && m_hovering)
        paintBrushOutline(painter);
}

void ZCanvasEditor::paintPixelSelection(QPainter *painter, const QPen &white, const QPen &ants)
{
    // Raster pixels of the selection into the editor: one affine map, taken from three points.
    const QPointF origin = mapFromCanvas(m_pixelOrigin);
    const QPointF xAxis = mapFromCanvas(m_pixelOrigin + QPointF(1, 0)) - origin;
    const QPointF yAxis = mapFromCanvas(m_pixelOrigin + QPointF(0, 1)) - origin;
    const QTransform view(xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y());
    if (!view.isInvertible())
        return;
    // Screen pixels per raster pixel; a view that shows many raster pixels on one screen pixel
    // draws the outline of cells of that many pixels, which looks the same at a fraction of
    // the corners. The area traced is what the editor shows with a margin, so that the sides
    // of the area, which the outline follows where the selection goes on, stay out of sight.
    const double scale = std::sqrt(std::abs(view.determinant()));
    const int cell = scale >= 1 ? 1 : std::max(1, int(std::floor(1 / scale)));
    const QRect shown = view.inverted().mapRect(QRectF(0, 0, width(), height())).toAlignedRect();
    const int margin = 2 * cell;
    // Cells start at a multiple of the cell size, so that panning keeps them in place.
    const auto down = [cell](int v) {
        return v >= 0 ? v / cell * cell : -((-v + cell - 1) / cell) * cell;
    };
    const QRect box = m_pixelSelection->box();
    QRect area =
        shown.adjusted(-margin, -margin, margin, margin) & box.adjusted(-cell, -cell, cell, cell);
    if (area.isEmpty())
        return;
    area.setLeft(down(area.left()));
    area.setTop(down(area.top()));
    DrawnOutline &drawn = m_drawnOutline;
    bool traced =
        drawn.selection == m_pixelSelection && drawn.cell == cell && drawn.area.contains(area);
    const qint64 cells = qint64(area.width() / cell + 1) * (area.height() / cell + 1);
    if (!traced && cells <= kTracedCells) {
        // Small enough to trace on the spot.
        drawn = DrawnOutline();
        drawn.selection = m_pixelSelection;
        drawn.cell = cell;
        drawn.area = area;
        drawn.outline = m_pixelSelection->outline(area, cell);
        traced = true;
    }
    if (traced && drawn.outline.elementCount() <= kStrokedElements) {
        if (drawn.outline.isEmpty())
            return;
        painter->save();
        painter->setTransform(view, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(white);
        painter->drawPath(drawn.outline);
        painter->setPen(ants);
        painter->drawPath(drawn.outline);
        painter->restore();
        return;
    }
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (traced && !drawn.lines.isNull() && drawn.view == view && drawn.size == size &&
        drawn.antialiased == antialiased) {
        paintLines(painter, drawn, view);
        return;
    }
    // Traced and stroked on a worker; until it is ready, the outline drawn last stays, moved
    // to where the view now puts it.
    DrawnOutline wanted;
    wanted.selection = m_pixelSelection;
    wanted.cell = cell;
    wanted.area = area;
    wanted.view = view;
    wanted.size = size;
    wanted.antialiased = antialiased;
    // Painted on the render thread while the GUI thread waits: the task starts on the GUI
    // thread, from the newest wish.
    m_outlinePosted = wanted;
    if (!m_outlinePosting) {
        m_outlinePosting = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_outlinePosting = false;
                const DrawnOutline posted = m_outlinePosted;
                m_outlinePosted = DrawnOutline();
                requestOutline(posted);
            },
            Qt::QueuedConnection);
    }
    if (!drawn.lines.isNull())
        paintLines(painter, drawn, view);
}

void ZCanvasEditor::paintLines(QPainter *painter, const DrawnOutline &drawn, const QTransform &view)
{
    const QTransform moved = drawn.view.inverted() * view;
    // Only what this paint covers is coloured: the crawl repaints the outline's strip.
    QRect target = drawn.linesBox;
    if (painter->hasClipping() && moved.isIdentity())
        target &= painter->clipBoundingRect().toAlignedRect();
    if (target.isEmpty())
        return;
    if (m_antsBuffer.size() != drawn.size)
        m_antsBuffer = QImage(drawn.size, QImage::Format_ARGB32_Premultiplied);
    const int phase = m_dashOffset;
    constexpr int period = 2 * kAntsBand;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const uchar *coverage = drawn.lines.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(m_antsBuffer.scanLine(y));
        // (x + y + period - phase) mod period, carried along the row.
        int band = ((target.left() + y + period - phase) % period + period) % period;
        for (int x = target.left(); x <= target.right(); ++x) {
            const uint a = coverage[x];
            const uint grey = band < kAntsBand ? 0u : a;
            out[x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
            band = band + 1 == period ? 0 : band + 1;
        }
    }
    painter->save();
    if (!moved.isIdentity())
        painter->setTransform(moved, true);
    painter->drawImage(target.topLeft(), m_antsBuffer, target);
    painter->restore();
}

ZCanvasEditor::DrawnOutline ZCanvasEditor::drawOutline(DrawnOutline wanted, DrawnOutline base)
{
    if (base.selection == wanted.selection && base.cell == wanted.cell &&
        base.area.contains(wanted.area)) {
        wanted.area = base.area;
        wanted.outline = base.outline;
    } else {
        wanted.outline = wanted.selection->outline(wanted.area, wanted.cell);
    }
    if (wanted.outline.elementCount() <= kStrokedElements || wanted.size.isEmpty())
        return wanted;
    // The white line's pixels: the colours are laid on at each paint.
    QImage lines(wanted.size, QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::transparent);
    {
        QPainter painter(&lines);
        painter.setRenderHint(QPainter::Antialiasing, wanted.antialiased);
        painter.setTransform(wanted.view);
        QPen pen(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wanted.outline);
    }
    lines = lines.convertToFormat(QImage::Format_Alpha8);
    int top = -1;
    int bottom = -1;
    int left = lines.width();
    int right = -1;
    for (int y = 0; y < lines.height(); ++y) {
        const uchar *line = lines.constScanLine(y);
        const uchar *first = std::find_if(line, line + lines.width(), [](uchar a) { return a; });
        if (first == line + lines.width())
            continue;
        int last = lines.width() - 1;
        while (!line[last])
            --last;
        left = std::min(left, int(first - line));
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    wanted.lines = lines;
    wanted.linesBox = top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    if (wanted.wantsColours) {
        auto colours =
            std::make_shared<QImage>(largeImage(wanted.size, QImage::Format_ARGB32_Premultiplied));
        // Written once here, so that its pages are in memory before the first paint.
        colours->fill(Qt::transparent);
        wanted.colours = std::move(colours);
    }
    return wanted;
}

void ZCanvasEditor::requestOutline(const DrawnOutline &wanted)
{
    // What is shown or under way already serves.
    const auto serves = [&wanted](const DrawnOutline &held) {
        return held.selection == wanted.selection && held.cell == wanted.cell &&
            held.area.contains(wanted.area) && held.view == wanted.view &&
            held.size == wanted.size && held.antialiased == wanted.antialiased;
    };
    if (!m_pixelSelection || wanted.selection != m_pixelSelection)
        return;
    if (serves(m_drawnOutline) && !m_drawnOutline.lines.isNull())
        return;
    if (m_outlineTaskActive) {
        if (!serves(m_outlineRunning)) {
            m_outlineNext = wanted;
            m_outlineWanted = true;
        }
        return;
    }
    startOutline(wanted);
}

void ZCanvasEditor::startOutline(const DrawnOutline &wanted)
{
    m_outlineRunning = wanted;
    m_outlineTaskActive = true;
    m_outlineWanted = false;
    m_outlineNext = DrawnOutline();
    const DrawnOutline base = m_drawnOutline;
    DrawnOutline task = wanted;
    task.wantsColours = m_antsBuffer.size() != wanted.size;
    m_outlineWatcher.setFuture(QtConcurrent::run(&ZCanvasEditor::drawOutline, task, base));
}

void ZCanvasEditor::onOutlineDrawn()
{
    const QFuture<DrawnOutline> future = m_outlineWatcher.future();
    m_outlineRunning = DrawnOutline();
    m_outlineTaskActive = false;
    if (future.resultCount() > 0 && m_pixelSelection &&
        future.result().selection == m_pixelSelection) {
        m_drawnOutline = future.result();
        if (const std::shared_ptr<QImage> colours = m_drawnOutline.colours) {
            // Moved out, so that the buffer is shared with no copy of the result and a paint
            // writes into it without copying it.
            if (m_antsBuffer.size() != m_drawnOutline.size &&
                colours->size() == m_drawnOutline.size)
                m_antsBuffer = std::move(*colours);
            m_drawnOutline.colours.reset();
        }
        update();
    }
    if (m_outlineWanted) {
        const DrawnOutline next = m_outlineNext;
        m_outlineWanted = false;
        m_outlineNext = DrawnOutline();
        requestOutline(next);
    }
}

bool ZCanvasEditor::isOutlineTaskRunning() const
{
    return m_outlinePosting || m_outlineTaskActive || m_outlineWanted;
}

void ZCanvasEditor::paintBrushOutline(QPainter *painter)
{
    const QPainterPath brushOutline = this->brushOutline();
    if (brushOutline.isEmpty())
        return;
    const QImage image = m_brush->brushImage();
    if (image.isNull() || image.width() == 0)
        return;
    const QPointF at = mapToCanvas(m_hoverPosition);
    QTransform transform;
    transform.translate(at.x(), at.y());
    transform.rotate(m_brush->angle());
    const double scale = double(m_brush->brushSize()) / image.width();
    transform.scale(scale, scale);
    transform.translate(-image.width() / 2.0, -image.height() / 2.0);
    QPainterPath outline = brushOutline;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPointF p = mapFromCanvas(transform.map(QPointF(outline.elementAt(i))));
        outline.setElementPositionAt(i, p.x(), p.y());
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter->drawPath(outline);
    painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter->drawPath(outline);
    painter->restore();
}
