#include "canvas/ZSelectRegion.h"

#include "canvas/ZAbstractDrawTool.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasSelection.h"
#include "canvas/ZDrawBezier.h"
#include "canvas/ZDrawEllipse.h"
#include "canvas/ZDrawLasso.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZDrawPolygon.h"
#include "canvas/ZDrawRectangle.h"
#include "canvas/ZPixelSelection.h"
#include "document/ZTool.h"
#include "runtime/ZekraCore.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// v truncated toward zero and held within [low, high] (no overflow for far-away outlines).
int truncatedWithin(double v, int low, int high)
{
    return int(std::clamp(std::trunc(v), double(low), double(high)));
}
} // namespace

ZSelectRegion::ZSelectRegion(ZCanvasHost *editor) : ZAbstractBrush(editor)
{
    if (!editor)
        return;
    connect(editor, &ZCanvasHost::drawToolChanged, this, &ZSelectRegion::onDrawToolChanged);
    editor->setDrawToolMode(ZCanvasHost::Rectangle);
}

ZSelectRegion::~ZSelectRegion()
{
    if (ZCanvasHost *e = editor())
        disconnect(e, nullptr, this, nullptr);
    delete m_drawTool;
    m_drawTool = nullptr;
}

QPoint ZSelectRegion::dragOffset(const QPointF &delta)
{
    const auto whole = [](double d) { return int(std::trunc(d > 0 ? d + 0.7 : d - 0.7)); };
    return QPoint(whole(delta.x()), whole(delta.y()));
}

QPainterPath ZSelectRegion::combine(const QPainterPath &selection, const QPainterPath &outline,
                                    int operatorMode)
{
    QPainterPath result;
    switch (operatorMode) {
    case ZCanvasHost::Unite:
        return selection.united(outline);
    case ZCanvasHost::Intersect:
        if (selection.isEmpty())
            return outline;
        result = outline.intersected(selection);
        result.closeSubpath();
        return result;
    case ZCanvasHost::Substract:
        if (selection.isEmpty())
            return outline;
        result = selection.subtracted(outline);
        result.closeSubpath();
        return result;
    default:
        return outline;
    }
}

int ZSelectRegion::operatorFor(Qt::KeyboardModifiers modifiers, int editorMode)
{
    if (modifiers & Qt::ShiftModifier)
        return ZCanvasHost::Unite;
    if (modifiers & Qt::AltModifier)
        return ZCanvasHost::Substract;
    return editorMode;
}

void ZSelectRegion::dropGesture()
{
    m_moving = false;
    m_gestureOperator = -1;
    if (m_drawTool)
        m_drawTool->abandon();
}

void ZSelectRegion::onDrawToolChanged()
{
    delete m_drawTool;
    m_drawTool = nullptr;
    m_resultTaken = false;
    m_gestureOperator = -1;
    ZCanvasHost *e = editor();
    if (!e)
        return;
    // The outline of the tool that is gone goes with it.
    if (!e->canvasSelection().rubberBand().isEmpty())
        e->canvasSelection().setRubberBand(QPainterPath());
    switch (e->drawToolMode()) {
    case ZCanvasHost::Rectangle:
        m_drawTool = new ZDrawRectangle(e);
        break;
    case ZCanvasHost::Ellipse:
        m_drawTool = new ZDrawEllipse(e);
        break;
    case ZCanvasHost::Polygon:
        m_drawTool = new ZDrawPolygon(e);
        break;
    case ZCanvasHost::Bezier:
        m_drawTool = new ZDrawBezier(e);
        break;
    case ZCanvasHost::Magic: {
        auto *magic = new ZDrawMagic(e);
        // The wand's outline may arrive after its release: it is applied then.
        magic->setResultHandler([this] { applyResult(); });
        m_drawTool = magic;
        break;
    }
    case ZCanvasHost::Lasso:
        m_drawTool = new ZDrawLasso(e);
        break;
    }
    e->update();
}

QPointF ZSelectRegion::mappedPosition(const QMouseEvent *event) const
{
    ZCanvasHost *e = editor();
    return e ? e->mapToCanvas(QPointF(event->pos())) : QPointF(event->pos());
}

QRectF ZSelectRegion::canvasBox() const
{
    ZCanvas *c = canvas();
    return c ? c->bbxOnSelf() : QRectF();
}

void ZSelectRegion::applyResult()
{
    ZCanvasHost *e = editor();
    if (!e || !m_drawTool || m_resultTaken)
        return;
    const int op = m_gestureOperator >= 0 ? m_gestureOperator : int(e->operatorMode());
    // The wand's pixels replace the selection as they are: no outline is traced for them.
    auto *magic = dynamic_cast<ZDrawMagic *>(m_drawTool);
    // With no selection to combine with, every operator mode takes the result as it is.
    if (magic && magic->resultSelection() && (op == ZCanvasHost::Replace || !e->hasSelection())) {
        m_resultTaken = true;
        m_gestureOperator = -1;
        e->canvasSelection().setPixels(magic->resultSelection(), magic->origin());
        e->update();
        return;
    }
    const QPainterPath outline = m_drawTool->path();
    if (outline.isEmpty())
        return;
    // A tool keeps its result until its next gesture: a double click and the release after it
    // must not apply it twice (Substract would take the outline away again).
    m_resultTaken = true;
    m_gestureOperator = -1;
    e->setSelection(combine(e->selection(), outline, op), true);
    e->update();
}

void ZSelectRegion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_drawTool) {
        m_drawTool->abandon();
        m_gestureOperator = -1;
    }
}

void ZSelectRegion::mousePressEvent(QMouseEvent *event, qreal)
{
    ZCanvasHost *e = editor();
    ZCanvas *c = canvas();
    m_moving = false;
    if (!e || !c)
        return;
    const QPointF p = mappedPosition(event);
    const QRectF box = c->bbxOnSelf();
    m_lastPoint = p;
    // Ctrl on the selection grabs it; any other press belongs to the drawing tool, inside the
    // selection or not. A touch screen has no Ctrl: there a press on the selection in the
    // Replace mode still grabs it, so a selection can be moved at all.
    const bool grab = (event->modifiers() & Qt::ControlModifier) ||
        (e->isMobile() && e->operatorMode() == ZCanvasHost::Replace);
    if (grab && e->hasSelection() && e->canEdit(event->pos().x(), event->pos().y()) &&
        box.contains(p)) {
        m_moving = true;
        return;
    }
    // The tools drawn with several presses keep the operator of their first press; the others
    // take it anew at each press.
    const bool multiPress = e->drawToolMode() == ZCanvasHost::Polygon ||
        e->drawToolMode() == ZCanvasHost::Bezier || e->drawToolMode() == ZCanvasHost::Lasso;
    if (m_gestureOperator < 0 || !multiPress)
        m_gestureOperator = operatorFor(event->modifiers(), e->operatorMode());
    // A new outline in the Replace mode starts with an empty selection.
    const bool clear = m_gestureOperator == ZCanvasHost::Replace && e->hasSelection();
    // The wand computes its outline on a worker and its result replaces the selection: until
    // it arrives the old selection stays in view.
    auto *magic = dynamic_cast<ZDrawMagic *>(m_drawTool);
    const bool wandPress = magic && !m_moving && box.contains(p);
    const auto clearSelection = [e] {
        e->setSelection(QPainterPath(), true);
        e->update();
    };
    if (clear && !wandPress)
        clearSelection();
    if (!m_moving && m_drawTool && box.contains(p)) {
        m_resultTaken = false;
        m_drawTool->mousePressEvent(event);
    }
    if (clear && wandPress && !magic->isBusy())
        clearSelection();
}

void ZSelectRegion::mouseMoveEvent(QMouseEvent *event, qreal)
{
    ZCanvasHost *e = editor();
    if (!e)
        return;
    if (m_moving) {
        const QPointF p = mappedPosition(event);
        const QPoint offset = dragOffset(p - m_lastPoint);
        if (offset.isNull())
            return;
        // Whole pixels: a pixel-aligned selection stays aligned, no region is computed again;
        // the editor keeps it on the canvas.
        e->moveSelection(offset);
        m_lastPoint = p;
        e->update();
        return;
    }
    if (m_drawTool && canvasBox().contains(m_lastPoint))
        m_drawTool->mouseMoveEvent(event);
}

void ZSelectRegion::mouseReleaseEvent(QMouseEvent *event, qreal)
{
    ZCanvasHost *e = editor();
    const bool moving = m_moving;
    m_moving = false;
    if (!e || !canvas())
        return;
    const QRectF box = canvasBox();
    if (!moving && m_drawTool && box.contains(m_lastPoint)) {
        m_drawTool->mouseReleaseEvent(event);
        applyResult();
    }
    const QPointF q = mappedPosition(event);
    // A drag of the selection ends in the editor wherever it is let go: leaving it would end
    // the selection with it.
    if (moving || box.contains(q))
        return;
    const bool stayed =
        std::abs(q.x() - m_lastPoint.x()) <= 1e-12 && std::abs(q.y() - m_lastPoint.y()) <= 1e-12;
    if ((stayed || !box.contains(m_lastPoint)) && zekraValid())
        selector().setIsUsing(true);
}

void ZSelectRegion::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_moving || !m_drawTool)
        return;
    m_drawTool->mouseDoubleClickEvent(event);
    applyResult();
}

void ZSelectRegion::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_moving && m_drawTool)
        m_drawTool->hoverMoveEvent(event);
}

void ZSelectRegion::paint(QPainter *painter)
{
    if (m_drawTool)
        m_drawTool->paint(painter);
}

void ZSelectRegion::clearSelectedPixels(const ZPixelSelection &pixels, const QPointF &offset,
                                        QImage &raster)
{
    // The selection moves by whole pixels: its pixels lie at a whole offset in the raster.
    const QPoint shift(int(std::lround(offset.x())), int(std::lround(offset.y())));
    const QRect area = pixels.box().translated(shift) & raster.rect();
    if (area.isEmpty() || raster.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    aboutToPaint(area, raster);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const quint8 *inside = pixels.row(y - shift.y()) - pixels.box().left();
        auto *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inside[x - shift.x()])
                line[x] = 0;
        }
    }
    growDirty(area);
}

void ZSelectRegion::onDeleteSelection()
{
    ZCanvasHost *e = editor();
    ZCanvas *c = canvas();
    if (!e || !c || !e->hasSelection() || !c->isRasterLoaded())
        return;
    QImage &raster = c->raster();
    if (raster.isNull())
        return;
    if (const auto pixels = e->canvasSelection().pixels()) {
        clearSelectedPixels(*pixels, e->canvasSelection().pixelOrigin() - c->bbxOnSelf().topLeft(),
                            raster);
        return;
    }
    // Into raster pixels: pixel (x, y) is selected when the path holds its centre.
    const QPainterPath path = e->selection().translated(-c->bbxOnSelf().topLeft());
    const QRectF bounds = path.boundingRect();
    const int x0 = truncatedWithin(bounds.left(), 0, raster.width());
    const int y0 = truncatedWithin(bounds.top(), 0, raster.height());
    const int x1 = truncatedWithin(bounds.left() + bounds.width() + 1, 0, raster.width());
    const int y1 = truncatedWithin(bounds.top() + bounds.height() + 1, 0, raster.height());
    const QRect area = QRect(x0, y0, x1 - x0, y1 - y0) & raster.rect();
    if (area.isEmpty())
        return;
    aboutToPaint(area, raster);
    {
        // Without antialiasing a fill covers exactly the pixels whose centre lies inside.
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(area);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(path, Qt::black);
    }
    growDirty(area);
}

namespace {
// The pixels of path as a painter's clip region holds them. An even-odd path is the
// exclusive-or of its subpaths' regions, combined pairwise so that many pieces stay fast; a
// winding path is taken whole.
QRegion pixelRegionOf(const QPainterPath &path)
{
    if (path.fillRule() != Qt::OddEvenFill)
        return QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
    QVector<QRegion> parts;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    parts.reserve(polygons.size());
    for (const QPolygonF &polygon : polygons)
        parts.append(QRegion(polygon.toPolygon(), Qt::OddEvenFill));
    while (parts.size() > 1) {
        QVector<QRegion> next;
        next.reserve(parts.size() / 2 + 1);
        for (int i = 0; i + 1 < parts.size(); i += 2)
            next.append(parts.at(i).xored(parts.at(i + 1)));
        if (parts.size() % 2)
            next.append(parts.last());
        parts.swap(next);
    }
    return parts.isEmpty() ? QRegion() : parts.first();
}

// The union of the region's pixel rectangles grown by 0.1, by the general path union (used
// for regions too large for a pixel mask).
QPainterPath unitedGrownRects(const QRegion &region)
{
    QPainterPath united;
    united.setFillRule(Qt::WindingFill);
    for (const QRect &r : region)
        united.addRect(QRectF(r).adjusted(-0.1, -0.1, 0.1, 0.1));
    return united.simplified();
}

// The same union as unitedGrownRects, traced from the region's pixels.
QPainterPath tracedGrownOutline(const QRegion &region)
{
    const QRect box = region.boundingRect();
    const int w = box.width();
    std::vector<quint8> inside(size_t(w) * size_t(box.height()), 0);
    for (const QRect &r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(inside.begin() + (size_t(y - box.top()) * w + (r.left() - box.left())),
                        r.width(), quint8(1));
    }
    return ZPixelSelection(box, std::move(inside)).region();
}

// The largest pixel mask traced; larger regions take the general union.
constexpr qint64 kMaxTracedPixels = qint64(8192) * 8192;

// The pixels whose centres path holds, as a painter's clip region takes them, when the path
// consists of straight lines along the pixel borders only (every point on whole pixel
// coordinates, every segment, the closing ones too, horizontal or vertical): a byte per pixel
// of box in inside (1 within), box the path's bounds. Such outlines (the wand's, rectangles on
// whole pixels, selections moved by whole pixels) need no polygon region: each vertical edge
// adds its direction to the crossing count of the pixels on its right in its rows, and a pass
// along each row tells the pixels inside by the path's fill rule, in time linear in the box
// and the outline. False, with nothing computed, for any other path.
bool pixelAlignedMask(const QPainterPath &path, std::vector<quint8> &inside, QRect &box)
{
    const int count = path.elementCount();
    // The corners, checked first: nothing is allocated for a path that does not qualify.
    const auto whole = [](double v) { return std::abs(v) < 1e8 && v == std::floor(v); };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if ((!e.isMoveTo() && !e.isLineTo()) || !whole(e.x) || !whole(e.y))
            return false;
    }
    const QRectF bounds = path.controlPointRect();
    box = QRect(int(bounds.left()), int(bounds.top()), int(bounds.width()), int(bounds.height()));
    if (box.isEmpty()) {
        inside.clear();
        return true;
    }
    const int width = box.width();
    const int height = box.height();
    if (qint64(width) * height > kMaxTracedPixels)
        return false;
    const size_t stride = size_t(width) + 1;
    std::vector<int> crossings(stride * size_t(height), 0);
    const auto addEdge = [&](const QPointF &from, const QPointF &to) {
        if (from.x() != to.x())
            return from.y() == to.y();
        const int x = int(from.x()) - box.left();
        const int direction = to.y() > from.y() ? 1 : -1;
        const int top = int(std::min(from.y(), to.y())) - box.top();
        const int bottom = int(std::max(from.y(), to.y())) - box.top();
        for (int y = top; y < bottom; ++y)
            crossings[size_t(y) * stride + size_t(x)] += direction;
        return true;
    };
    for (int i = 0; i < count;) {
        // One subpath: from its move to the next, closed back to its start for the fill.
        const QPointF start = path.elementAt(i);
        QPointF at = start;
        int j = i + 1;
        for (; j < count && path.elementAt(j).isLineTo(); ++j) {
            const QPointF next = path.elementAt(j);
            if (!addEdge(at, next))
                return false;
            at = next;
        }
        if (!addEdge(at, start))
            return false;
        i = j;
    }
    const bool oddEven = path.fillRule() == Qt::OddEvenFill;
    inside.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int *row = crossings.data() + size_t(y) * stride;
        quint8 *out = inside.data() + size_t(y) * size_t(width);
        int winding = 0;
        for (int x = 0; x < width; ++x) {
            winding += row[x];
            out[x] = (oddEven ? (winding & 1) != 0 : winding != 0) ? 1 : 0;
        }
    }
    return true;
}
} // namespace

QPainterPath pathToPixelRegion(const QPainterPath &path, int width, int height)
{
    if (path.isEmpty() || width <= 0 || height <= 0)
        return QPainterPath();
    std::vector<quint8> inside;
    QRect box;
    if (pixelAlignedMask(path, inside, box))
        return box.isEmpty() ? QPainterPath() : ZPixelSelection(box, std::move(inside)).region();
    const QRegion region = pixelRegionOf(path);
    if (region.isEmpty())
        return QPainterPath();
    const QRect bounds = region.boundingRect();
    if (qint64(bounds.width()) * bounds.height() > kMaxTracedPixels)
        return unitedGrownRects(region);
    return tracedGrownOutline(region);
}

#include "moc_ZSelectRegion.cpp"
