/*
 * Turns pointer drags, arrow keys and the wheel into changes of the page's offset or zoom in the
 * explorer. A press records the starting pixel, each move adds the distance since the previous
 * event to the current offset, and the release ends the drag. While a drag lasts, keys and wheel
 * are swallowed without effect, so that only the pointer moves the page.
 */
#include "view/ZPan.h"

#include "document/ZPage.h"
#include "view/ZExplorer.h"
#include "view/ZWheelZoom.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// The arrow keys' step with Shift or Ctrl, in steps.
constexpr double kLargeStep = 10.0;

// Drops the fraction towards zero: (10.7, -0.4) becomes (10, 0). Both ends of a move go through
// here, so a drag changes the offset by whole amounts.
QPointF wholePixel(const QPointF &point)
{
    return QPointF(std::trunc(point.x()), std::trunc(point.y()));
}

} // namespace

ZPan::ZPan(QQuickItem *parent) : ZTool(QString(), parent)
{
    setName(QStringLiteral("Pan"));
    setUsePaintedCanvas(true);
    setAcceptHoverEvents(true);
}

ZPan::~ZPan() = default;

void ZPan::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    explorer()->setCursor(ZExplorer::CT_PAN, 0.0);
}

void ZPan::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    m_dragging = false;
    explorer()->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
}

void ZPan::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the press also keeps the moves and the release of that click from coming here.
    if (!page()) {
        event->ignore();
        return;
    }
    setFocus(true);
    m_dragging = true;
    m_lastPosition = wholePixel(event->localPos());
    event->accept();
}

void ZPan::mouseMoveEvent(QMouseEvent *event)
{
    ZExplorer *view = explorer();
    const QPointF position = wholePixel(event->localPos());
    const QPointF delta = position - m_lastPosition;
    view->setPagePosition(view->pageZoomRatio(), view->pageOffsetX() + delta.x(),
                          view->pageOffsetY() + delta.y(), false);
    m_lastPosition = position;
    event->accept();
}

void ZPan::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

void ZPan::hoverMoveEvent(QHoverEvent *event)
{
    if (page() && !m_dragging) {
        explorer()->setCursor(ZExplorer::CT_PAN, 0.0);
        update();
    }
    // Left unaccepted so that items below can still get the hover.
    event->ignore();
}

void ZPan::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    ZPage *designPage = page();
    if (!designPage || m_dragging)
        return;
    // One arrow press moves the page by one screen pixel; a page whose scale is zero or not
    // finite moves by one page unit.
    const double scale = designPage->scale();
    // At scale 0.25 a key press moves by 4, and with Shift, Ctrl or both by 40. The finite test
    // keeps an infinite scale from giving a step of zero.
    double step = scale > 0 && std::isfinite(scale) ? 1.0 / scale : 1.0;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        step *= kLargeStep;
    ZExplorer *view = explorer();
    double x = view->pageOffsetX();
    double y = view->pageOffsetY();
    switch (event->key()) {
    case Qt::Key_Left:
        x -= step;
        break;
    case Qt::Key_Right:
        x += step;
        break;
    case Qt::Key_Up:
        y -= step;
        break;
    case Qt::Key_Down:
        y += step;
        break;
    default:
        return;
    }
    view->setPagePosition(view->pageZoomRatio(), x, y, false);
}

void ZPan::wheelEvent(QWheelEvent *event)
{
    // Taken also while dragging, so that the page view does not zoom under the drag.
    event->accept();
    if (!page() || m_dragging)
        return;
    ZWheelZoom::zoomPage(explorer(), event);
}
