#include "view/ZExplorer.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "runtime/Globals.h"
#include "view/ZTool.h"

#include <QGuiApplication>

#include <cmath>

namespace {
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 16.0;
// The fitted page keeps this many pixels free around it, half on each side.
constexpr double kFitMargin = 50.0;

QPointer<ZExplorer> s_sceneExplorer;
ZExplorer *s_defaultExplorer = nullptr;
bool s_creatingDefault = false;
} // namespace

ZExplorer::ZExplorer(QQuickItem *parent) : QQuickItem(parent)
{
    if (!s_creatingDefault)
        s_sceneExplorer = this;
    // The designer hooks creation tools up when they become current.
    if (g_designer)
        connect(this, &ZExplorer::currentToolChanged, g_designer,
                &ZDesigner::onCurrentToolChanged);
}

ZExplorer::~ZExplorer()
{
    if (s_defaultExplorer == this)
        s_defaultExplorer = nullptr;
}

void ZExplorer::updateView() { update(); }

bool ZExplorer::containsItem(QQuickItem *item) const
{
    for (const QQuickItem *ancestor = item; ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor == this)
            return true;
    }
    return false;
}

void ZExplorer::setCurrentTool(ZTool *tool)
{
    if (tool == m_currentTool)
        return;
    setCursor(CT_SYSTEMNORMAL, 0.0);
    if (ZTool *old = m_currentTool.data()) {
        old->onUninstall(this);
        old->setParentItem(nullptr);
        m_currentTool = nullptr;
        emit old->isUsingChanged();
    }
    m_currentTool = tool;
    if (tool) {
        tool->setSize(size());
        tool->setParentItem(this);
        tool->setZ(2);
        tool->onInstall(this);
        emit tool->isUsingChanged();
    }
    emit currentToolChanged();
}

ZPage *ZExplorer::page() const
{
    return m_page.data();
}

void ZExplorer::setPage(ZPage *page, bool noEnlarge)
{
    Q_UNUSED(noEnlarge)
    if (page == m_page)
        return;
    if (ZPage *old = m_page.data()) {
        // The zoom and offset belong to the view, not to the page.
        old->setScale(1.0);
        old->setPosition(QPointF(0, 0));
        if (old->parentItem() == this) {
            if (ZSymbol *owner = m_pageOwner.data())
                owner->updateVisualFrameEffect();
            else
                old->setParentItem(nullptr);
        }
    }
    m_page = page;
    m_pageOwner = page ? page->symbolParent() : nullptr;
    if (page) {
        page->setTransformOrigin(QQuickItem::TopLeft);
        page->setParentItem(this);
        if (m_currentTool && m_currentTool->parentItem() == this)
            page->stackBefore(m_currentTool);
    }
    emit viewPositionChanged();
    emit pageChanged();
}

// Zoom and offset ----------------------------------------------------------------------------

double ZExplorer::pageZoomRatio() const
{
    return m_page ? m_page->scale() : 1.0;
}

double ZExplorer::pageOffsetX() const
{
    return m_page ? m_page->x() : 0.0;
}

double ZExplorer::pageOffsetY() const
{
    return m_page ? m_page->y() : 0.0;
}

void ZExplorer::setPageZoomRatio(double zoom, bool fitOffset)
{
    ZPage *page = m_page.data();
    if (!page || !std::isfinite(zoom))
        return;
    zoom = qBound(kMinZoom, zoom, kMaxZoom);
    // The page point under the view centre, and where it must stay.
    const QPointF centre(width() / 2, height() / 2);
    const double current = pageZoomRatio();
    const QPointF point = (centre - page->position()) / (current > 0 ? current : 1.0);
    setPagePosition(zoom, centre.x() - zoom * point.x(), centre.y() - zoom * point.y(), fitOffset);
}

void ZExplorer::setPageOffset(const QPointF &offset)
{
    setPagePosition(pageZoomRatio(), offset.x(), offset.y(), false);
}

double ZExplorer::fittnessPageZoomRatio() const
{
    ZPage *page = m_page.data();
    if (!page || page->width() <= 0 || page->height() <= 0)
        return 1.0;
    return qMin((width() - kFitMargin) / page->width(), (height() - kFitMargin) / page->height());
}

void ZExplorer::setPagePosition(double zoom, double x, double y, bool fitOffset)
{
    ZPage *page = m_page.data();
    if (!page || !std::isfinite(zoom) || !std::isfinite(x) || !std::isfinite(y))
        return;
    zoom = qBound(kMinZoom, zoom, kMaxZoom);
    if (fitOffset && zoom <= fittnessPageZoomRatio()) {
        // The page fits: the offset limits of both axes collapse to the centred offset.
        const auto centred = [zoom](double view, double pageSize, double offset) {
            const double scaled = pageSize * zoom;
            const double high = scaled < view ? (view - scaled) / 2 : 0.0;
            const double low = scaled < view ? high : view - scaled;
            return qMax(qMin(offset, high), low);
        };
        x = centred(width(), page->width(), x);
        y = centred(height(), page->height(), y);
    }
    page->setScale(zoom);
    page->setPosition(QPointF(x, y));
    emit viewPositionChanged();
}

// Cursors ------------------------------------------------------------------------------------

QCursor ZExplorer::cursorFor(ZCursorType type, double angle)
{
    Q_UNUSED(angle)
    switch (type) {
    case CT_PAN:
        return QCursor(Qt::OpenHandCursor);
    case CT_SplitVertical:
        return QCursor(Qt::SplitVCursor);
    case CT_SplitHorizontal:
        return QCursor(Qt::SplitHCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void ZExplorer::clearOverrideCursors()
{
    // The view stacks at most one override cursor; the bound only stops a runaway loop.
    for (int i = 0; QGuiApplication::overrideCursor() && i < 100; ++i)
        QGuiApplication::restoreOverrideCursor();
}

void ZExplorer::setCursor(ZCursorType type, double angle)
{
    clearOverrideCursors();
    QQuickItem::setCursor(cursorFor(type, angle));
}

void ZExplorer::setCursor(ZCursorType type, bool useOverride)
{
    if (useOverride)
        setCursorOverride(type);
    else
        setCursor(type, 0.0);
}

void ZExplorer::setCursorOverride(ZCursorType type)
{
    if (type == CT_SYSTEMNORMAL || type == CT_COUNT) {
        clearOverrideCursors();
        QQuickItem::setCursor(QCursor(Qt::ArrowCursor));
        return;
    }
    const QCursor cursor = cursorFor(type, 0.0);
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

// Accessors ----------------------------------------------------------------------------------

ZExplorer *explorer()
{
    if (s_sceneExplorer)
        return s_sceneExplorer;
    if (!s_defaultExplorer) {
        // Heap-allocated so it dies with the core's teardown, not after the application.
        s_creatingDefault = true;
        s_defaultExplorer = new ZExplorer();
        s_creatingDefault = false;
    }
    return s_defaultExplorer;
}

ZExplorer *existingExplorer()
{
    if (s_sceneExplorer)
        return s_sceneExplorer;
    return s_defaultExplorer;
}

void releaseDefaultExplorer()
{
    delete s_defaultExplorer;
    s_defaultExplorer = nullptr;
}
