#include "visuals/ZStylePainterRefit.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/ZFinite.h"
#include "runtime/ZGrabImage.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZStyleShape.h"

#include <QElapsedTimer>
#include <QLineF>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int g_immediateLimit = 2000;
int g_settleDelay = 150;
int g_frameBudget = 12;
int g_detailSize = 12;
// How far the magnification of a kept picture may lie from the view's, either way.
const double kPictureRange = 2.0;
// Should no frame come (a window not shown), the refit goes on after this long.
const int kFrameWaitMs = 50;
// How far inside its outline, in screen pixels, a covering shape counts as opaque, and how far
// around its paint rectangle a covered shape must be covered: antialiased edges, pictures kept
// at up to twice the view's scale and linear filtering each blur an edge by about a pixel.
const double kCoverMargin = 3.0;
// The covering is computed on a grid of at most this many tiles a side over the shapes.
const int kCoverTiles = 512;
const char kObjectName[] = "zekraStylePainterRefit";

// The view's refit if it has one.
ZStylePainterRefit *existingRefit(QQuickItem *view)
{
    return view ? view->findChild<ZStylePainterRefit *>(QString::fromLatin1(kObjectName),
                                                        Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Qt's fuzzy comparison, which alone never finds 0 equal to 0.
bool sameMeasure(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

// Whether the painter of a shape in view keeps the picture it holds instead of rendering anew
// (see the class comment): it follows the view and shows the whole shape, lies wholly inside
// the view, shows smaller than the detail size there, and its picture's magnification is
// within kPictureRange of the view's.
bool keepsPicture(const ZStyleShape *shape, const ZStyleShape::ZPaint2D *painter, QQuickItem *view)
{
    if (g_detailSize <= 0 || !painter->fullRender() || !painter->isVisible())
        return false;
    // A painter fitted to the whole shape covers its paint rectangle (the box and one unit
    // around it) at its magnification; one showing a part, or the 1 x 1 painter of a shape
    // outside the view, has another place or size.
    const QRectF rect = shape->bbxRect().adjusted(-1, -1, 1, 1);
    const double held = painter->viewScale();
    const double width = painter->width();
    const double height = painter->height();
    if (rect.width() <= 0 || rect.height() <= 0 || held <= 0 ||
        !sameMeasure(painter->x(), rect.x()) || !sameMeasure(painter->y(), rect.y()) ||
        !sameMeasure(width, rect.width() * held) || !sameMeasure(height, rect.height() * held))
        return false;
    // The picture's pixels on the view: one transform for the four corners.
    bool invertible = false;
    const QTransform toView = painter->itemTransform(view, &invertible);
    if (!invertible)
        return false;
    const QPointF p1 = toView.map(QPointF(0, 0));
    const QPointF p2 = toView.map(QPointF(width, 0));
    const QPointF p3 = toView.map(QPointF(width, height));
    const QPointF p4 = toView.map(QPointF(0, height));
    const QRectF viewRect(0, 0, view->width(), view->height());
    for (const QPointF &corner : { p1, p2, p3, p4 }) {
        if (!zIsFinite(corner) || !viewRect.contains(corner))
            return false;
    }
    // The view's magnification over the picture's, measured as the painter fitting does.
    const double across = QLineF(p1, p2).length();
    const double down = QLineF(p2, p3).length();
    const double ratio = std::max(across / width, down / height);
    if (!(ratio <= kPictureRange && ratio >= 1.0 / kPictureRange))
        return false;
    return std::max(across, down) < g_detailSize;
}

// The rectangle (shape coordinates) that the shape's fill paints opaquely: its outline is an
// axis-aligned rectangle and its fill or background is an opaque solid colour (the pen and the
// stamps, drawn over it, leave it opaque). False for any other shape.
bool opaqueFill(const QBrush &fill, const QBrush &background)
{
    for (const QBrush *brush : { &fill, &background }) {
        if (brush->style() == Qt::SolidPattern && brush->color().alpha() == 255)
            return true;
    }
    return false;
}

bool rectangleOutline(const QPainterPath &path, QRectF *rect)
{
    const int count = path.elementCount();
    if (count < 4 || count > 5)
        return false;
    const QRectF box = path.boundingRect();
    if (!(box.width() > 0 && box.height() > 0))
        return false;
    // Each point a corner, each step along one side, all four corners visited: the path is the
    // rectangle's outline in some order of its corners (a filled path closes itself).
    int corners = 0;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (i == 0 ? !e.isMoveTo() : !e.isLineTo())
            return false;
        const bool left = e.x == box.left();
        const bool top = e.y == box.top();
        if ((!left && e.x != box.right()) || (!top && e.y != box.bottom()))
            return false;
        corners |= 1 << ((left ? 0 : 1) + (top ? 0 : 2));
        if (i > 0) {
            const QPainterPath::Element previous = path.elementAt(i - 1);
            if (previous.x != e.x && previous.y != e.y)
                return false;
        }
    }
    if (corners != 0xf)
        return false;
    *rect = box;
    return true;
}

// Whether the item and every item above it are fully opaque: Qt Quick draws a translucent
// ancestor's items one by one with its opacity, so none of them would cover another.
bool opaqueUpwards(const QQuickItem *item)
{
    for (int depth = 0; item && depth < 256; ++depth, item = item->parentItem()) {
        if (item->opacity() != 1.0)
            return false;
    }
    return !item;
}

// Whether the item maps onto its parent by its position alone: no scale, rotation or further
// transforms.
bool movesOnly(QQuickItem *item)
{
    if (item->scale() != 1.0 || item->rotation() != 0.0)
        return false;
    QQmlListProperty<QQuickTransform> transforms = item->transform();
    return !transforms.count || transforms.count(&transforms) == 0;
}

// The shape's transform to the stack its symbol lies in. A shape and symbol that only move (the
// usual case) add up their positions, without the walk up to the window and back that
// itemTransform takes for each of thousands of shapes.
QTransform toStackOf(ZStyleShape *shape, QQuickItem *symbol, QQuickItem *stack, bool *invertible)
{
    if (shape->parentItem() == symbol && symbol->parentItem() == stack && movesOnly(shape) &&
        movesOnly(symbol)) {
        *invertible = true;
        return QTransform::fromTranslate(shape->x() + symbol->x(), shape->y() + symbol->y());
    }
    return shape->itemTransform(stack, invertible);
}

// Whether any opaque inside could cover a part of another shape's area: false when each tile
// that an inside touches is touched by no area but its own shape's. Tiles of size tile over
// extent, at most kCoverTiles a side; a coarse answer, true when in doubt.
template <typename Entry>
bool insidesMeetOtherAreas(const std::vector<Entry> &entries, double margin)
{
    QRectF extent;
    bool anyInside = false;
    for (const Entry &entry : entries) {
        extent |= entry.area.adjusted(-margin, -margin, margin, margin);
        const QRectF inside = entry.opaque.adjusted(margin, margin, -margin, -margin);
        anyInside = anyInside || (inside.width() > 0 && inside.height() > 0);
    }
    if (!anyInside)
        return false;
    const double tile = std::max(extent.width(), extent.height()) / kCoverTiles;
    if (!(tile > 0) || !std::isfinite(tile))
        return true;
    const int columns = std::clamp(int(std::ceil(extent.width() / tile)), 1, kCoverTiles);
    const int rows = std::clamp(int(std::ceil(extent.height() / tile)), 1, kCoverTiles);
    const auto span = [&](const QRectF &rect, int *c0, int *c1, int *r0, int *r1) {
        *c0 = std::clamp(int(std::floor((rect.left() - extent.left()) / tile)), 0, columns - 1);
        *c1 = std::clamp(int(std::floor((rect.right() - extent.left()) / tile)), 0, columns - 1);
        *r0 = std::clamp(int(std::floor((rect.top() - extent.top()) / tile)), 0, rows - 1);
        *r1 = std::clamp(int(std::floor((rect.bottom() - extent.top()) / tile)), 0, rows - 1);
    };
    // How many areas touch each tile, up to 2.
    std::vector<unsigned char> touched(size_t(columns) * size_t(rows), 0);
    for (const Entry &entry : entries) {
        int c0, c1, r0, r1;
        span(entry.area.adjusted(-margin, -margin, margin, margin), &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            unsigned char *line = &touched[size_t(r) * size_t(columns)];
            for (int c = c0; c <= c1; ++c)
                line[c] = std::min(2, line[c] + 1);
        }
    }
    for (const Entry &entry : entries) {
        const QRectF inside = entry.opaque.adjusted(margin, margin, -margin, -margin);
        if (!(inside.width() > 0 && inside.height() > 0))
            continue;
        int c0, c1, r0, r1;
        span(inside, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            const unsigned char *line = &touched[size_t(r) * size_t(columns)];
            for (int c = c0; c <= c1; ++c) {
                if (line[c] > 1)
                    return true;
            }
        }
    }
    return false;
}

// Whether some shape's opaque rectangle overlaps another shape's area: false when none does,
// and then no shape can be covered at any margin (an inside shrinks and an area grows by the
// same margin). The areas are put in buckets of the median area's size (a few shapes much
// larger than the others span many buckets instead of making every bucket large), so each
// opaque rectangle is compared with the few areas near it.
template <typename Entry> bool opaqueMeetsOtherArea(const std::vector<Entry> &entries)
{
    if (entries.empty())
        return false;
    QRectF extent;
    std::vector<double> sides;
    sides.reserve(entries.size());
    for (const Entry &entry : entries) {
        extent |= entry.area;
        sides.push_back(std::max(entry.area.width(), entry.area.height()));
    }
    std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
    const double cell =
        std::max(sides[sides.size() / 2], std::max(extent.width(), extent.height()) / kCoverTiles);
    if (!(cell > 0) || !std::isfinite(cell))
        return true;
    const int columns = std::clamp(int(std::ceil(extent.width() / cell)), 1, kCoverTiles);
    const int rows = std::clamp(int(std::ceil(extent.height() / cell)), 1, kCoverTiles);
    const auto span = [&](const QRectF &rect, int *c0, int *c1, int *r0, int *r1) {
        *c0 = std::clamp(int(std::floor((rect.left() - extent.left()) / cell)), 0, columns - 1);
        *c1 = std::clamp(int(std::floor((rect.right() - extent.left()) / cell)), 0, columns - 1);
        *r0 = std::clamp(int(std::floor((rect.top() - extent.top()) / cell)), 0, rows - 1);
        *r1 = std::clamp(int(std::floor((rect.bottom() - extent.top()) / cell)), 0, rows - 1);
    };
    // The entries of each bucket, one run per bucket: counted, then placed.
    std::vector<int> start(size_t(columns) * size_t(rows) + 1, 0);
    for (const Entry &entry : entries) {
        int c0, c1, r0, r1;
        span(entry.area, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                ++start[size_t(r) * size_t(columns) + size_t(c) + 1];
        }
    }
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> members(size_t(start.back()));
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        int c0, c1, r0, r1;
        span(entries[i].area, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                members[size_t(filled[size_t(r) * size_t(columns) + size_t(c)]++)] = int(i);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const QRectF &opaque = entries[i].opaque;
        if (opaque.isEmpty())
            continue;
        int c0, c1, r0, r1;
        span(opaque, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const size_t bucket = size_t(r) * size_t(columns) + size_t(c);
                for (int k = start[bucket]; k < start[bucket + 1]; ++k) {
                    const size_t j = size_t(members[size_t(k)]);
                    if (j != i && opaque.intersects(entries[j].area))
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace

ZStylePainterRefit::ZStylePainterRefit(QQuickItem *view) : QObject(view), m_view(view)
{
    setObjectName(QString::fromLatin1(kObjectName));
    m_settle.setSingleShot(true);
    m_settle.setInterval(g_settleDelay);
    connect(&m_settle, &QTimer::timeout, this, [this] { settle(); });
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, [this] { nextBatch(); });
    if (ZPageViewHost *host = ZPageViewHost::installed())
        host->connectViewMoves(view, this, [this] { viewChanged(); });
}

ZStylePainterRefit *ZStylePainterRefit::forView(QQuickItem *view)
{
    if (!view)
        return nullptr;
    if (ZStylePainterRefit *refit = existingRefit(view))
        return refit;
    return new ZStylePainterRefit(view);
}

void ZStylePainterRefit::add(ZStyleShape *shape)
{
    if (!shape || m_index.contains(shape))
        return;
    m_apart = false;
    m_joined = true;
    m_index.insert(shape, int(m_order.size()));
    m_order.push_back(shape);
}

void ZStylePainterRefit::remove(ZStyleShape *shape)
{
    const auto found = m_index.find(shape);
    if (found == m_index.end())
        return;
    m_order[size_t(found.value())] = nullptr;
    m_index.erase(found);
    m_hidden.remove(shape);
    m_grabHidden.remove(shape);
    m_changed.remove(shape);
    m_reveal.remove(shape);
    unwatch(shape);
    // What it alone covered shows again before the next frame.
    if (m_covering.remove(shape) > 0)
        m_coverDue = true;
    // Closes the gaps once they are half of the list.
    if (!m_walking && m_order.size() > 64 && size_t(m_index.size()) * 2 < m_order.size()) {
        m_order.erase(std::remove(m_order.begin(), m_order.end(), nullptr), m_order.end());
        for (int i = 0; i < int(m_order.size()); ++i)
            m_index[m_order[size_t(i)]] = i;
    }
    if (m_index.isEmpty())
        stop();
}

bool ZStylePainterRefit::pending() const
{
    return m_settle.isActive() || !m_queue.isEmpty();
}

std::vector<ZStyleShape *> ZStylePainterRefit::shapes() const
{
    std::vector<ZStyleShape *> list;
    list.reserve(size_t(m_index.size()));
    for (ZStyleShape *shape : m_order) {
        if (shape)
            list.push_back(shape);
    }
    return list;
}

void ZStylePainterRefit::stop()
{
    m_settle.stop();
    m_next.stop();
    m_queue.clear();
    if (m_frame)
        disconnect(m_frame);
    m_frame = QMetaObject::Connection();
}

void ZStylePainterRefit::viewChanged()
{
    ZPageViewHost *host = ZPageViewHost::installed();
    ZPage *page = m_view && host ? host->viewPage(m_view.data()) : nullptr;
    const bool newPage = page != m_page.data();
    // The page's place in the view and the view's size decide what each painter shows.
    QTransform pageInView;
    const QSizeF viewSize = m_view ? m_view->size() : QSizeF();
    if (page && m_view)
        pageInView = page->itemTransform(m_view.data(), nullptr);
    const bool moved = newPage || !page || pageInView != m_pageInView || viewSize != m_viewSize;
    m_pageInView = pageInView;
    m_viewSize = viewSize;
    m_page = page;
    if (newPage)
        m_apart = false;
    if (newPage || m_index.size() <= g_immediateLimit) {
        stop();
        uncoverAll();
        // A new large page renders only what is not covered.
        if (newPage)
            cover();
        refitAll();
        return;
    }
    // The step shows what is rendered, moved and scaled with the page; a step during a refit
    // starts the wait over. A report that moved nothing (the view re-applied after symbols
    // moved on the page, for example at each move of a drag) only refits the painters whose
    // place in the view changed with their symbols' parents (shapes of a moved group), unless
    // a settle of a real step is waiting or shapes joined since the last covering: it leaves
    // the covering, and the shapes changed since, until the next step.
    m_lightSettle = !moved && !m_joined && (!m_settle.isActive() || m_lightSettle);
    stop();
    m_settle.setInterval(g_settleDelay);
    m_settle.start();
}

void ZStylePainterRefit::refitAll()
{
    const bool refitting = std::exchange(m_refitting, true);
    // A copy: a refit may end in code that makes or deletes shapes.
    for (ZStyleShape *shape : shapes()) {
        if (m_index.contains(shape) && !m_hidden.contains(shape))
            shape->updateView();
    }
    m_refitting = refitting;
}

void ZStylePainterRefit::settle()
{
    QQuickItem *view = m_view.data();
    if (!view)
        return;
    const QPointF viewCentre(view->width() / 2, view->height() / 2);
    // What is covered now, with every shape that changed since the last settle counting again.
    if (!std::exchange(m_lightSettle, false)) {
        showDropped();
        m_changed.clear();
        cover();
    }
    QVector<std::pair<double, ZStyleShape *>> inView;
    // By index: a shape that leaves meanwhile leaves a null behind (no compaction while this
    // runs), and shapes that join are fitted when they join.
    m_walking = true;
    const size_t count = m_order.size();
    for (size_t i = 0; i < count; ++i) {
        ZStyleShape *shape = m_order[i];
        ZStyleShape::ZPaint2D *painter = shape ? shape->existingPainter() : nullptr;
        if (!painter)
            continue;
        QPointF centre;
        switch (painter->placeForRefit(view, &centre)) {
        case ZStyleShape::ZPaint2D::RefitPlace::Outside:
            // Nothing of it is to be seen: no rendering at all.
            painter->setVisible(false);
            break;
        case ZStyleShape::ZPaint2D::RefitPlace::InView:
            // Covered by the shapes above it, or too small on the screen to show a sharper
            // picture: it keeps the one it has.
            if (!m_hidden.contains(shape) && !keepsPicture(shape, painter, view))
                inView.append({ QLineF(centre, viewCentre).length(), shape });
            break;
        case ZStyleShape::ZPaint2D::RefitPlace::Whole: {
            // A painter of the whole shape does not follow the view; its refit is cheap.
            const bool refitting = std::exchange(m_refitting, true);
            shape->updateView();
            m_refitting = refitting;
            break;
        }
        }
    }
    m_walking = false;
    std::stable_sort(inView.begin(), inView.end(),
                     [](const std::pair<double, ZStyleShape *> &a,
                        const std::pair<double, ZStyleShape *> &b) { return a.first > b.first; });
    m_queue.clear();
    m_queue.reserve(inView.size());
    for (const auto &entry : qAsConst(inView))
        m_queue.append(entry.second);
    nextBatch();
}

void ZStylePainterRefit::nextBatch()
{
    m_next.stop();
    if (m_frame)
        disconnect(m_frame);
    m_frame = QMetaObject::Connection();
    QElapsedTimer timer;
    timer.start();
    const bool refitting = std::exchange(m_refitting, true);
    while (!m_queue.isEmpty() && timer.elapsed() < g_frameBudget) {
        ZStyleShape *shape = m_queue.takeLast().data();
        if (shape && m_index.contains(shape) && !m_hidden.contains(shape))
            shape->updateView();
    }
    m_refitting = refitting;
    if (m_queue.isEmpty())
        return;
    // The next batch after the frame that shows this one.
    if (QQuickWindow *window = m_view ? m_view->window() : nullptr) {
        m_frame = connect(
            window, &QQuickWindow::frameSwapped, this, [this] { nextBatch(); },
            Qt::QueuedConnection);
    }
    m_next.start(kFrameWaitMs);
}

bool ZStylePainterRefit::hidesCoveredAt(ZStyleShape *shape, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    if (m_hidden.contains(shape) && m_margin * scale >= kCoverMargin)
        return true;
    // A grab coarser than the view's covering allows (a grab to a small target size): the covering
    // at the grab's own margin, computed once for the grab's switch of the shapes.
    const quint64 pass = ZGrabImage::wholeRenderPass();
    if (pass == 0 || m_index.size() <= g_immediateLimit)
        return false;
    if (pass != m_grabPass || scale != m_grabScale) {
        m_grabPass = pass;
        m_grabScale = scale;
        m_grabHidden.clear();
        QHash<ZStyleShape *, Standing> covering;
        computeCovering(kCoverMargin / scale, &m_grabHidden, &covering);
    }
    return m_grabHidden.contains(shape);
}

bool ZStylePainterRefit::standing(ZStyleShape *shape, Standing *standing) const
{
    ZSymbol *symbol = shape->symbolParent();
    ZPage *page = m_page.data();
    if (!symbol || !page || symbol->page() != page)
        return false;
    if (symbol->effect())
        return false;
    // The symbol's own shape, shown and fully opaque (the properties the refit follows).
    if (shape->parentItem() != symbol || !shape->isVisible() || shape->opacity() != 1.0 ||
        symbol->opacity() != 1.0)
        return false;
    standing->symbol = symbol;
    standing->stack = symbol->parentItem();
    standing->z = symbol->z();
    return standing->stack != nullptr;
}

void ZStylePainterRefit::computeCovering(double grabMargin, QHash<ZStyleShape *, Standing> *hidden,
                                         QHash<ZStyleShape *, Standing> *covering)
{
    QQuickItem *view = m_view.data();
    ZPage *page = m_page.data();
    // Shapes found apart from one another stay so until one changes or joins.
    if (view && page && !page->blender() && m_index.size() > g_immediateLimit && !m_apart) {
        struct Entry
        {
            ZStyleShape *shape;
            Standing standing;
            QRectF area; // the paint rectangle in the stack's coordinates
            QRectF opaque; // empty for a shape that covers nothing
        };
        std::vector<Entry> entries;
        entries.reserve(m_order.size());
        // Whether every shape that could take part is among the entries.
        bool whole = m_changed.isEmpty();
        QQuickItem *stack = nullptr;
        QRectF viewInStack;
        for (ZStyleShape *shape : m_order) {
            Standing standing;
            if (!shape || m_changed.contains(shape) || !this->standing(shape, &standing))
                continue;
            if (!stack) {
                stack = standing.stack;
                bool invertible = false;
                const QTransform toStack = view->itemTransform(stack, &invertible);
                if (!invertible || !opaqueUpwards(stack))
                    break;
                viewInStack = toStack.mapRect(QRectF(0, 0, view->width(), view->height()));
            } else if (standing.stack != stack) {
                continue;
            }
            ZStyleShape::ZPaint2D *painter = shape->existingPainter();
            // A painter drawing the whole shape for a grab or an export takes no part.
            if (painter && !painter->fullRender()) {
                whole = false;
                continue;
            }
            const QRectF paintRect = shape->bbxRect().adjusted(-1, -1, 1, 1);
            bool invertible = false;
            const QTransform toStack = toStackOf(shape, standing.symbol, stack, &invertible);
            if (!invertible || !(paintRect.width() > 0 && paintRect.height() > 0))
                continue;
            Entry entry { shape, standing, toStack.mapRect(paintRect), QRectF() };
            if (!zIsFinite(entry.area.topLeft()) || !zIsFinite(entry.area.bottomRight()))
                continue;
            // A painter hidden by neither the covering nor its place outside the view was
            // hidden by the user: it covers nothing.
            const bool drawn = painter ? painter->isVisible() || m_hidden.contains(shape) ||
                    !entry.area.intersects(viewInStack)
                                       : shape->isVisible();
            QRectF outline;
            ZGeometry *geometry = shape->geometry();
            if (drawn && toStack.type() <= QTransform::TxScale && geometry &&
                !geometry->useGLPainter() && opaqueFill(shape->m_brush, shape->m_background) &&
                rectangleOutline(shape->m_paintPath, &outline))
                entry.opaque = toStack.mapRect(outline);
            entries.push_back(entry);
        }
        bool invertible = false;
        const QTransform stackToView =
            stack ? stack->itemTransform(view, &invertible) : QTransform();
        const double scale = std::hypot(stackToView.m11(), stackToView.m12());
        // Also enough for a grab at one pixel per unit, which the covered shapes then need not
        // render either.
        const double margin = grabMargin > 0    ? grabMargin
            : scale > 0 && std::isfinite(scale) ? kCoverMargin / std::min(scale, 1.0)
                                                : 0;
        // A page where no shape's opaque inside meets another shape (a grid of symbols apart
        // from one another) has nothing to hide: no stacking order to sort, no tiles to fill.
        m_apart = whole && !entries.empty() && !opaqueMeetsOtherArea(entries);
        if (!m_apart && !entries.empty() && invertible && margin > 0 &&
            insidesMeetOtherAreas(entries, margin)) {
            if (grabMargin <= 0)
                m_margin = margin;
            // Stacked as Qt Quick draws the symbols: by z, then in the order of the stack's
            // children; the topmost first.
            QHash<const QQuickItem *, int> childIndex;
            const QList<QQuickItem *> children = stack->childItems();
            childIndex.reserve(children.size());
            for (int i = 0; i < children.size(); ++i)
                childIndex.insert(children.at(i), i);
            std::vector<std::pair<std::pair<double, int>, size_t>> order;
            order.reserve(entries.size());
            QRectF extent;
            for (size_t i = 0; i < entries.size(); ++i) {
                order.push_back(
                    { { entries[i].standing.z, childIndex.value(entries[i].standing.symbol, -1) },
                      i });
                extent |= entries[i].area.adjusted(-margin, -margin, margin, margin);
            }
            std::sort(order.begin(), order.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
            const double tile = std::max(extent.width(), extent.height()) / kCoverTiles;
            if (tile > 0 && std::isfinite(tile)) {
                const int columns = std::min(kCoverTiles, int(std::ceil(extent.width() / tile)));
                const int rows = std::min(kCoverTiles, int(std::ceil(extent.height() / tile)));
                std::vector<unsigned char> covered(size_t(columns) * size_t(rows), 0);
                const auto column = [&](double x) {
                    return std::clamp(int(std::floor((x - extent.left()) / tile)), 0, columns - 1);
                };
                const auto row = [&](double y) {
                    return std::clamp(int(std::floor((y - extent.top()) / tile)), 0, rows - 1);
                };
                // The shapes of one symbol (one key) are tested before any of them covers: the
                // order among them is not known here.
                for (size_t first = 0; first < order.size();) {
                    size_t last = first;
                    while (last < order.size() && order[last].first == order[first].first)
                        ++last;
                    for (size_t k = first; k < last; ++k) {
                        const Entry &entry = entries[order[k].second];
                        const QRectF around = entry.area.adjusted(-margin, -margin, margin, margin);
                        const int c0 = column(around.left()), c1 = column(around.right());
                        const int r0 = row(around.top()), r1 = row(around.bottom());
                        bool all = true;
                        for (int r = r0; r <= r1 && all; ++r) {
                            const unsigned char *line = &covered[size_t(r) * size_t(columns)];
                            for (int c = c0; c <= c1; ++c) {
                                if (!line[c]) {
                                    all = false;
                                    break;
                                }
                            }
                        }
                        if (all)
                            hidden->insert(entry.shape, entry.standing);
                    }
                    for (size_t k = first; k < last; ++k) {
                        const Entry &entry = entries[order[k].second];
                        if (entry.opaque.isEmpty())
                            continue;
                        covering->insert(entry.shape, entry.standing);
                        const QRectF inside =
                            entry.opaque.adjusted(margin, margin, -margin, -margin);
                        if (!(inside.width() > 0 && inside.height() > 0))
                            continue;
                        // The tiles wholly inside.
                        const int c0 = int(std::ceil((inside.left() - extent.left()) / tile));
                        const int c1 = int(std::floor((inside.right() - extent.left()) / tile)) - 1;
                        const int r0 = int(std::ceil((inside.top() - extent.top()) / tile));
                        const int r1 = int(std::floor((inside.bottom() - extent.top()) / tile)) - 1;
                        for (int r = std::max(r0, 0); r <= std::min(r1, rows - 1); ++r) {
                            unsigned char *line = &covered[size_t(r) * size_t(columns)];
                            for (int c = std::max(c0, 0); c <= std::min(c1, columns - 1); ++c)
                                line[c] = 1;
                        }
                    }
                    first = last;
                }
            }
        }
    }
}

void ZStylePainterRefit::cover()
{
    m_coverDue = false;
    m_joined = false;
    QHash<ZStyleShape *, Standing> hidden;
    QHash<ZStyleShape *, Standing> covering;
    computeCovering(0, &hidden, &covering);
    // Shows what is no longer covered, hides what is newly covered.
    const bool refitting = std::exchange(m_refitting, true);
    for (auto it = m_hidden.cbegin(); it != m_hidden.cend(); ++it) {
        if (!hidden.contains(it.key()) && m_index.contains(it.key()))
            it.key()->updateView();
    }
    m_refitting = refitting;
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        if (m_hidden.contains(it.key()))
            continue;
        if (ZStyleShape::ZPaint2D *painter = it.key()->existingPainter())
            painter->setVisible(false);
    }
    m_hidden = std::move(hidden);
    // Only the covering shapes above a hidden one matter.
    m_covering = m_hidden.isEmpty() ? QHash<ZStyleShape *, Standing>() : std::move(covering);
    QVector<ZStyleShape *> stale;
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (!m_hidden.contains(it.key()) && !m_covering.contains(it.key()))
            stale.append(it.key());
    }
    for (ZStyleShape *shape : qAsConst(stale))
        unwatch(shape);
    for (const auto *shapes : { &m_hidden, &m_covering }) {
        for (auto it = shapes->cbegin(); it != shapes->cend(); ++it)
            watch(it.key(), it.value().symbol);
    }
    m_stack = m_covering.isEmpty() ? nullptr : m_covering.cbegin().value().stack;
    watchFrames(!m_hidden.isEmpty());
}

void ZStylePainterRefit::watch(ZStyleShape *shape, ZSymbol *symbol)
{
    const auto found = m_watches.constFind(shape);
    if (found != m_watches.constEnd() && found.value().symbol == symbol)
        return;
    unwatch(shape);
    Watch &watch = m_watches[shape];
    watch.symbol = symbol;
    m_watched.insert(shape, shape);
    m_watched.insert(symbol, shape);
    const auto follow = [this, &watch](QQuickItem *item, auto signal) {
        watch.connections.append(connect(item, signal, this, &ZStylePainterRefit::watchedChanged));
    };
    for (QQuickItem *item :
         { static_cast<QQuickItem *>(shape), static_cast<QQuickItem *>(symbol) }) {
        follow(item, &QQuickItem::visibleChanged);
        follow(item, &QQuickItem::opacityChanged);
        follow(item, &QQuickItem::parentChanged);
    }
    follow(symbol, &QQuickItem::zChanged);
    watch.connections.append(
        connect(symbol, &ZSymbol::effectChanged, this, &ZStylePainterRefit::watchedChanged));
    watch.connections.append(
        connect(symbol, &ZSymbol::pageChanged, this, &ZStylePainterRefit::watchedChanged));
}

void ZStylePainterRefit::unwatch(ZStyleShape *shape)
{
    const auto found = m_watches.find(shape);
    if (found == m_watches.end())
        return;
    // Safe also when the shape or the symbol is gone: a connection ends with its sender.
    for (const QMetaObject::Connection &connection : qAsConst(found.value().connections))
        disconnect(connection);
    m_watched.remove(shape);
    if (m_watched.value(found.value().symbol) == shape)
        m_watched.remove(found.value().symbol);
    m_watches.erase(found);
}

void ZStylePainterRefit::watchedChanged()
{
    ZStyleShape *shape = m_watched.value(sender());
    if (shape && m_index.contains(shape))
        dropFromCovering(shape);
}

void ZStylePainterRefit::uncoverAll()
{
    const QHash<ZStyleShape *, Standing> hidden = std::exchange(m_hidden, {});
    m_covering.clear();
    m_reveal.clear();
    while (!m_watches.isEmpty())
        unwatch(m_watches.begin().key());
    m_stack = nullptr;
    m_changed.clear();
    m_coverDue = false;
    watchFrames(false);
    const bool refitting = std::exchange(m_refitting, true);
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        if (m_index.contains(it.key()))
            it.key()->updateView();
    }
    m_refitting = refitting;
}

void ZStylePainterRefit::shapeChanging(ZStyleShape *shape)
{
    // A hidden shape shows through its own refit.
    if (!m_refitting) {
        m_apart = false;
        dropFromCovering(shape);
    }
}

void ZStylePainterRefit::dropFromCovering(ZStyleShape *shape)
{
    const bool wasHidden = m_hidden.remove(shape) > 0;
    const bool wasCovering = m_covering.remove(shape) > 0;
    if (!wasHidden && !wasCovering)
        return;
    unwatch(shape);
    m_changed.insert(shape);
    if (wasHidden)
        m_reveal.insert(shape);
    // Before the next frame: what a covering one alone covered shows, and a hidden one whose
    // painter did not refit shows too.
    m_coverDue = true;
}

void ZStylePainterRefit::checkCovering()
{
    ZPage *page = m_page.data();
    // A blender on the page, or a translucent item above the symbols, covers nothing.
    if (!m_view || !page || page->blender() || m_hidden.isEmpty() || !m_stack ||
        !opaqueUpwards(m_stack)) {
        uncoverAll();
        return;
    }
    if (!m_coverDue)
        return;
    showDropped();
    cover();
}

void ZStylePainterRefit::showDropped()
{
    const bool refitting = std::exchange(m_refitting, true);
    for (ZStyleShape *shape : std::exchange(m_reveal, {})) {
        ZStyleShape::ZPaint2D *painter = shape->existingPainter();
        if (painter && !painter->isVisible() && m_index.contains(shape))
            shape->updateView();
    }
    m_refitting = refitting;
}

void ZStylePainterRefit::watchFrames(bool watch)
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (m_beforeFrame && (!watch || !window)) {
        disconnect(m_beforeFrame);
        m_beforeFrame = QMetaObject::Connection();
    }
    // Before every frame, on this thread, after the polish and before the scene is
    // synchronised: what shows or hides here is in that frame.
    if (watch && window && !m_beforeFrame)
        m_beforeFrame =
            connect(window, &QQuickWindow::afterAnimating, this, [this] { checkCovering(); });
}

int ZStylePainterRefit::immediateLimit()
{
    return g_immediateLimit;
}

void ZStylePainterRefit::setImmediateLimit(int shapes)
{
    g_immediateLimit = std::max(0, shapes);
}

int ZStylePainterRefit::settleDelay()
{
    return g_settleDelay;
}

void ZStylePainterRefit::setSettleDelay(int milliseconds)
{
    g_settleDelay = std::max(0, milliseconds);
    // A wait under way takes the new delay from now.
    ZPageViewHost *host = ZPageViewHost::installed();
    ZStylePainterRefit *refit = existingRefit(host ? host->existingView() : nullptr);
    if (refit && refit->m_settle.isActive()) {
        refit->m_settle.setInterval(g_settleDelay);
        refit->m_settle.start();
    }
}

int ZStylePainterRefit::frameBudget()
{
    return g_frameBudget;
}

void ZStylePainterRefit::setFrameBudget(int milliseconds)
{
    g_frameBudget = std::max(1, milliseconds);
}

int ZStylePainterRefit::detailSize()
{
    return g_detailSize;
}

void ZStylePainterRefit::setDetailSize(int pixels)
{
    g_detailSize = std::max(0, pixels);
}
