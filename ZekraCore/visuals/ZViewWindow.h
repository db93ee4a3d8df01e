#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QRectF>

class QQuickItem;
class QQuickPaintedItem;

// The painted children of vector visuals (the style shape's painter, the SVG painters) render
// only what the page view shows, at the view's magnification. fitPainterToView places such a
// painter, a child of owner with its transform origin at its top left:
//
// - With a view (and a rect that has an area), the window is the bounding box, in owner
//   coordinates, of the part of rect that lies inside the view item, and the scale is the
//   magnification of rect on the view (the longer of its mapped edges over its own). A rect
//   wholly outside the view gives the window (0, 0, 1, 1) at scale 1.
// - Without a view the window is rect itself at fallbackScale.
//
// The painter moves to the window's top left; its size becomes scale times the window's, its
// contents scale the scale and its item scale 1 / scale, so one texture pixel falls on one
// screen pixel. Returns whether the texture has to be painted anew: the scale or the size
// changed (Qt's fuzzy comparison), or the painter moved while the rect reaches outside the
// view (a painter covering the whole rect only moves with it). *scale holds the painter's
// current scale and receives the new one on a change; *window, when given, the window.
ZEKRACORE_EXPORT bool fitPainterToView(QQuickPaintedItem *painter, const QQuickItem *owner,
                                       const QRectF &rect, const QQuickItem *view,
                                       double fallbackScale, double *scale,
                                       QRectF *window = nullptr);
