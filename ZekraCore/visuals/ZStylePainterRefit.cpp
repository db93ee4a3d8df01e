#include "visuals/ZStylePainterRefit.h"

#include "document/ZPage.h"
#include "runtime/ZFinite.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZStyleShape.h"

#include <QElapsedTimer>
#include <QLineF>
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
    m_page = page;
    if (newPage || m_index.size() <= g_immediateLimit) {
        stop();
        refitAll();
        return;
    }
    // The step shows what is rendered, moved and scaled with the page; a step during a refit
    // starts the wait over.
    stop();
    m_settle.setInterval(g_settleDelay);
    m_settle.start();
}

void ZStylePainterRefit::refitAll()
{
    // A copy: a refit may end in code that makes or deletes shapes.
    for (ZStyleShape *shape : shapes()) {
        if (m_index.contains(shape))
            shape->updateView();
    }
}

void ZStylePainterRefit::settle()
{
    QQuickItem *view = m_view.data();
    if (!view)
        return;
    const QPointF viewCentre(view->width() / 2, view->height() / 2);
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
            // Too small on the screen to show a sharper picture: it keeps the one it has.
            if (!keepsPicture(shape, painter, view))
                inView.append({ QLineF(centre, viewCentre).length(), shape });
            break;
        case ZStyleShape::ZPaint2D::RefitPlace::Whole:
            // A painter of the whole shape does not follow the view; its refit is cheap.
            shape->updateView();
            break;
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
    while (!m_queue.isEmpty() && timer.elapsed() < g_frameBudget) {
        ZStyleShape *shape = m_queue.takeLast().data();
        if (shape && m_index.contains(shape))
            shape->updateView();
    }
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
