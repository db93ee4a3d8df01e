#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QVariantList>
#include <QVector>

class QQuickItem;
class ZEditor;

// What the curve and arc morph editors share: reading an effect's control points, mapping
// them between the effect's stored coordinates and the editor item, writing them as an undo
// step, and the merge ids of their drags.
//
// The edited effect is the target of the editor. Its QML provides the method
// "updateControlPoints", which refreshes its property "__cps" (a list of points), and takes
// the attribute "controlPoints" through the history. It keeps its points relative to the
// top-left corner T of its source element's box on the symbol S: a stored point p shows at
// S.mapToItem(item, p + T), and an item point q is stored as S.mapFromItem(item, q) - T.
namespace ZMorphEditing {

// The target's points as "__cps" holds them after its "updateControlPoints" ran; empty
// without an editor or a target, or when "__cps" is no list.
ZEKRACORE_EXPORT QVector<QPointF> readTargetControlPoints(const ZEditor *editor);
// Whether the target is an effect whose source element has a symbol, so that points map.
ZEKRACORE_EXPORT bool canMap(const ZEditor *editor);
// The target's points in item coordinates; unmapped when canMap is false.
ZEKRACORE_EXPORT QVector<QPointF> editorControlPoints(const ZEditor *editor,
                                                      const QQuickItem *item);
// Item points as the effect stores them (a list of QPointF); empty when canMap is false.
ZEKRACORE_EXPORT QVariantList storedControlPoints(const ZEditor *editor, const QQuickItem *item,
                                                  const QVector<QPointF> &points);
// Writes the points into the target's "controlPoints" as one step of the drag mergeId;
// nothing when canMap is false.
ZEKRACORE_EXPORT void writeControlPoints(const ZEditor *editor, const QQuickItem *item,
                                         const QVector<QPointF> &points, qint64 mergeId);
// A merge id for a new press: the clock in milliseconds, raised above the last id given, so
// two presses in one millisecond never merge into one undo step.
ZEKRACORE_EXPORT qint64 nextMergeId();

} // namespace ZMorphEditing
