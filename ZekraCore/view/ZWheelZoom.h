#pragma once

#include "view/ZExplorer.h"

#include <QPoint>
#include <QPointF>
#include <QWheelEvent>

#include <cmath>

// The page view's reading of the mouse wheel, shared by the page view and the tools that zoom
// the page themselves.
namespace ZWheelZoom {

// The single-axis turn of event: vertical, or horizontal when the wheel turned only that way; 0
// for an event without any turn (the begin or end of a touchpad gesture).
inline int turn(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    return angle.y() != 0 ? angle.y() : angle.x();
}

// Zooms view's page by 1.25 for a turn up and by 0.8 for a turn down about the pointer, taken
// in whole pixels; an event without any turn zooms neither way.
inline void zoomPage(ZExplorer *view, const QWheelEvent *event)
{
    const int delta = turn(event);
    if (delta == 0)
        return;
    const double factor = delta > 0 ? 1.25 : 0.8;
    const QPointF pointer(std::trunc(event->position().x()), std::trunc(event->position().y()));
    view->zoomPageAt(view->pageZoomRatio() * factor, pointer, false);
}

} // namespace ZWheelZoom
