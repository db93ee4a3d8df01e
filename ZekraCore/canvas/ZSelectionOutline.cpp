#include "canvas/ZSelectionOutline.h"

#include "canvas/ZCanvasSelection.h"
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

ZSelectionOutline::ZSelectionOutline(const ZCanvasSelection *selection, QObject *parent)
    : QObject(parent), m_selection(selection)
{
    connect(&m_watcher, &QFutureWatcher<Drawn>::finished, this, &ZSelectionOutline::onDrawn);
}

ZSelectionOutline::~ZSelectionOutline()
{
    // A worker still drawing finishes on its own copies; its result is not taken.
    m_watcher.disconnect(this);
}

void ZSelectionOutline::paint(QPainter *painter, const ToEditor &toEditor, const QSizeF &size)
{
    QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    white.setCosmetic(true);
    QPen ants(Qt::black, 0);
    ants.setCosmetic(true);
    ants.setDashPattern({ 6, 6 });
    ants.setDashOffset(m_dashOffset);
    m_dashOffset = m_dashOffset >= 12 ? 1 : m_dashOffset + 1;
    const bool pixels = bool(m_selection->pixels());
    if (pixels)
        paintPixels(painter, white, ants, toEditor, size);
    for (const QPainterPath &path :
         { pixels ? QPainterPath() : m_selection->outline(), m_selection->rubberBand() }) {
        if (path.isEmpty())
            continue;
        QPainterPath mapped = path;
        for (int i = 0; i < mapped.elementCount(); ++i) {
            const QPointF p = toEditor(mapped.elementAt(i));
            mapped.setElementPositionAt(i, p.x(), p.y());
        }
        painter->setBrush(Qt::transparent);
        painter->setPen(white);
        painter->drawPath(mapped);
        painter->setPen(ants);
        painter->drawPath(mapped);
    }
}

void ZSelectionOutline::paintPixels(QPainter *painter, const QPen &white, const QPen &ants,
                                    const ToEditor &toEditor, const QSizeF &editorSize)
{
    const std::shared_ptr<const ZPixelSelection> pixels = m_selection->pixels();
    const QPointF pixelOrigin = m_selection->pixelOrigin();
    // Raster pixels of the selection into the editor: one affine map, taken from three points.
    const QPointF origin = toEditor(pixelOrigin);
    const QPointF xAxis = toEditor(pixelOrigin + QPointF(1, 0)) - origin;
    const QPointF yAxis = toEditor(pixelOrigin + QPointF(0, 1)) - origin;
    const QTransform view(xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y());
    if (!view.isInvertible())
        return;
    // Screen pixels per raster pixel; a view that shows many raster pixels on one screen pixel
    // draws the outline of cells of that many pixels, which looks the same at a fraction of
    // the corners. The area traced is what the editor shows with a margin, so that the sides
    // of the area, which the outline follows where the selection goes on, stay out of sight.
    const double scale = std::sqrt(std::abs(view.determinant()));
    const int cell = scale >= 1 ? 1 : std::max(1, int(std::floor(1 / scale)));
    const QRect shown = view.inverted().mapRect(QRectF(QPointF(0, 0), editorSize)).toAlignedRect();
    const int margin = 2 * cell;
    // Cells start at a multiple of the cell size, so that panning keeps them in place.
    const auto down = [cell](int v) {
        return v >= 0 ? v / cell * cell : -((-v + cell - 1) / cell) * cell;
    };
    const QRect box = pixels->box();
    QRect area =
        shown.adjusted(-margin, -margin, margin, margin) & box.adjusted(-cell, -cell, cell, cell);
    if (area.isEmpty())
        return;
    area.setLeft(down(area.left()));
    area.setTop(down(area.top()));
    Drawn &drawn = m_drawn;
    bool traced = drawn.selection == pixels && drawn.cell == cell && drawn.area.contains(area);
    const qint64 cells = qint64(area.width() / cell + 1) * (area.height() / cell + 1);
    if (!traced && cells <= kTracedCells) {
        // Small enough to trace on the spot.
        drawn = Drawn();
        drawn.selection = pixels;
        drawn.cell = cell;
        drawn.area = area;
        drawn.outline = pixels->outline(area, cell);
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
    const QSize size(int(std::ceil(editorSize.width())), int(std::ceil(editorSize.height())));
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (traced && !drawn.lines.isNull() && drawn.view == view && drawn.size == size &&
        drawn.antialiased == antialiased) {
        paintLines(painter, drawn, view);
        return;
    }
    // Traced and stroked on a worker; until it is ready, the outline drawn last stays, moved
    // to where the view now puts it.
    Drawn wanted;
    wanted.selection = pixels;
    wanted.cell = cell;
    wanted.area = area;
    wanted.view = view;
    wanted.size = size;
    wanted.antialiased = antialiased;
    // Painted on the render thread while the GUI thread waits: the task starts on the GUI
    // thread, from the newest wish.
    m_posted = wanted;
    if (!m_posting) {
        m_posting = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_posting = false;
                const Drawn posted = m_posted;
                m_posted = Drawn();
                request(posted);
            },
            Qt::QueuedConnection);
    }
    if (!drawn.lines.isNull())
        paintLines(painter, drawn, view);
}

void ZSelectionOutline::paintLines(QPainter *painter, const Drawn &drawn, const QTransform &view)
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

ZSelectionOutline::Drawn ZSelectionOutline::draw(Drawn wanted, Drawn base)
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

void ZSelectionOutline::request(const Drawn &wanted)
{
    // What is shown or under way already serves.
    const auto serves = [&wanted](const Drawn &held) {
        return held.selection == wanted.selection && held.cell == wanted.cell &&
            held.area.contains(wanted.area) && held.view == wanted.view &&
            held.size == wanted.size && held.antialiased == wanted.antialiased;
    };
    const std::shared_ptr<const ZPixelSelection> pixels = m_selection->pixels();
    if (!pixels || wanted.selection != pixels)
        return;
    if (serves(m_drawn) && !m_drawn.lines.isNull())
        return;
    if (m_taskActive) {
        if (!serves(m_running)) {
            m_next = wanted;
            m_wanted = true;
        }
        return;
    }
    start(wanted);
}

void ZSelectionOutline::start(const Drawn &wanted)
{
    m_running = wanted;
    m_taskActive = true;
    m_wanted = false;
    m_next = Drawn();
    const Drawn base = m_drawn;
    Drawn task = wanted;
    task.wantsColours = m_antsBuffer.size() != wanted.size;
    m_watcher.setFuture(QtConcurrent::run(&ZSelectionOutline::draw, task, base));
}

void ZSelectionOutline::onDrawn()
{
    const QFuture<Drawn> future = m_watcher.future();
    m_running = Drawn();
    m_taskActive = false;
    const std::shared_ptr<const ZPixelSelection> pixels = m_selection->pixels();
    if (future.resultCount() > 0 && pixels && future.result().selection == pixels) {
        m_drawn = future.result();
        if (const std::shared_ptr<QImage> colours = m_drawn.colours) {
            // Moved out, so that the buffer is shared with no copy of the result and a paint
            // writes into it without copying it.
            if (m_antsBuffer.size() != m_drawn.size && colours->size() == m_drawn.size)
                m_antsBuffer = std::move(*colours);
            m_drawn.colours.reset();
        }
        emit changed();
    }
    if (m_wanted) {
        const Drawn next = m_next;
        m_wanted = false;
        m_next = Drawn();
        request(next);
    }
}

bool ZSelectionOutline::isTaskRunning() const
{
    return m_posting || m_taskActive || m_wanted;
}
