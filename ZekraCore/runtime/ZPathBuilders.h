#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QVariantList>

// The circular arc through three control points: it starts at the second point, passes the
// first and ends at the third. Collinear points give the straight segment from the second to
// the third point; any other number of points gives an empty path.
ZEKRACORE_EXPORT QPainterPath arcMorphPath(const QList<QPointF> &points);

// A path through bezier nodes given as (in-handle, anchor, out-handle) triples: it moves to
// the first anchor and joins each next anchor with a cubic whose controls are the previous
// out-handle and the next in-handle. A handle lying on its anchor (within 1e-12 in both
// coordinates) turns the cubic into a quadratic; two such handles turn it into a line.
// Fewer than two whole triples give an empty path; a trailing partial triple is ignored.
ZEKRACORE_EXPORT QPainterPath bezierNodesToPath(const QList<QPointF> &points);

// The bezier nodes of a path, as a list of QPointF: every move-to and line-to becomes a node
// whose handles lie on its anchor; a cubic sets the previous node's out-handle to its first
// control point and ends in a node with its second control point as in-handle. Sub-paths are
// not kept apart, so converting back joins them with straight segments.
ZEKRACORE_EXPORT QVariantList pathToBezierNodes(const QPainterPath &path);
