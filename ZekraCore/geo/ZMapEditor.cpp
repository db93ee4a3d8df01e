/*
 * Pans and zooms the extent of the designer's current map stage with the mouse, turning both into
 * undoable changes of its "spatialPosition" attribute. A drag moves the stage live between press
 * and release, and finishDrag then turns the whole movement into one history step. Wheel turns
 * leave the stage alone and hand the new extent to the history, merging quick turns under a shared
 * id. Handlers that need a map stage look it up afresh and switch to the selector when there is
 * none.
 */
#include "geo/ZMapEditor.h"

#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "runtime/ZFinite.h"
#include "view/ZExplorer.h"
#include "view/ZWheelZoom.h"
#include "visuals/ZCurveMorphEffect/ZMorphEditing.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>

#include <cmath>

namespace {

// The factors are not reciprocal: one turn in and one out leave the extent 1 / (1.1 * 0.8), about
// 1.14 times, as wide.
constexpr double kWheelZoomIn = 1.1;
constexpr double kWheelZoomOut = 0.8;
// Wheel turns at most this far apart (event timestamps, ms) are one undo step.
constexpr ulong kWheelMergeInterval = 500;

const char *const kSpatialPosition = "spatialPosition";

// The extent stage->zoomMapAt(factor, at) would give.
QRectF zoomedExtent(const QRectF &extent, double factor, const QPointF &at)
{
    // The point at keeps its relative place: with x 0, width 100, at.x 25 and factor 2, the result
    // starts at 12.5 and is 50 wide, so 25 is still a quarter of the way across.
    const double f = std::abs(factor);
    return QRectF(at.x() - (at.x() - extent.x()) / f, at.y() - (at.y() - extent.y()) / f,
                  extent.width() / f, extent.height() / f);
}

} // namespace

ZMapEditor::ZMapEditor(QQuickItem *parent) : ZTool(QString(), parent)
{
    setName(QStringLiteral("ZMapEditor"));
    setUsePaintedCanvas(true);
    setAcceptHoverEvents(true);
}

ZMapEditor::~ZMapEditor() = default;

ZMapStage *ZMapEditor::mapStage()
{
    return g_designer ? qobject_cast<ZMapStage *>(g_designer->currentStage()) : nullptr;
}

void ZMapEditor::leaveToSelector()
{
    if (g_selector)
        g_selector->setIsUsing(true);
}

// On null the selector has already been activated, so callers just return.
ZMapStage *ZMapEditor::stageOrLeave()
{
    ZMapStage *stage = mapStage();
    if (!stage)
        leaveToSelector();
    return stage;
}

QPointF ZMapEditor::toStage(ZMapStage *stage, const QPointF &viewPoint)
{
    return explorer()->mapToItem(stage, viewPoint);
}

void ZMapEditor::paint(QPainter *) { }

void ZMapEditor::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    if (!stageOrLeave())
        return;
    view->setCursor(ZExplorer::CT_MOVE, 0.0);
}

void ZMapEditor::onUninstall(ZExplorer *view)
{
    // If another stage has become current, the drag is dropped: its stage goes back to the start
    // extent and no step is recorded.
    finishDrag(m_dragStage && m_dragStage == mapStage());
    ZTool::onUninstall(view);
}

void ZMapEditor::finishDrag(bool record)
{
    if (!m_dragging)
        return;
    // Cleared before the stage is touched, so a later call for the same drag, such as on uninstall
    // after the release, does nothing.
    m_dragging = false;
    ZMapStage *stage = m_dragStage.data();
    m_dragStage = nullptr;
    if (!stage)
        return;
    const QRectF end = stage->spatialPosition();
    if (end == m_dragStartExtent)
        return;
    // The history's command applies the end extent again, so the step undoes to the start.
    stage->setSpatialPosition(m_dragStartExtent);
    if (record && g_history)
        g_history->modifyItemAttribute(stage, QString::fromLatin1(kSpatialPosition), QVariant(end));
}

void ZMapEditor::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void ZMapEditor::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    ZMapStage *stage = stageOrLeave();
    if (!stage)
        return;
    m_lastPosition = QPointF(event->pos());
    // A second button pressed during a drag must not replace the start extent, or undo would
    // return to the middle of the movement.
    if (m_dragging)
        return;
    m_dragging = true;
    m_dragStage = stage;
    m_dragStartExtent = stage->spatialPosition();
}

void ZMapEditor::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    ZMapStage *stage = stageOrLeave();
    if (!stage)
        return;
    const QPointF position(event->pos());
    if (m_dragging && stage == m_dragStage) {
        // Both points are converted under the same extent, before it changes. Moving the pointer
        // from spatial x 10 to 12 shifts the extent by -2, so the map follows the pointer.
        const QPointF from = stage->stage2Spatial(toStage(stage, m_lastPosition));
        const QPointF to = stage->stage2Spatial(toStage(stage, position));
        const QRectF extent = stage->spatialPosition();
        stage->setSpatialPosition(extent.translated(from - to));
    }
    m_lastPosition = position;
}

void ZMapEditor::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    finishDrag(true);
}

void ZMapEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    ZMapStage *stage = stageOrLeave();
    if (!stage)
        return;
    const QPointF point = toStage(stage, event->localPos());
    if (!stage->mapContentRect().contains(point) && g_designer)
        g_designer->leaveEdit();
}

void ZMapEditor::wheelEvent(QWheelEvent *event)
{
    // Taken in every case, so that the page view does not zoom the page under the map.
    event->accept();
    ZMapStage *stage = stageOrLeave();
    if (!stage)
        return;
    // A zoom during a drag would be mixed into the extent finishDrag records.
    if (m_dragging)
        return;
    // Read as the page view reads the wheel; nothing for an event without turn.
    const int delta = ZWheelZoom::turn(event);
    if (delta == 0)
        return;
    const QPointF point = toStage(stage, event->position());
    if (!stage->mapContentRect().contains(point))
        return;
    const QRectF extent = stage->spatialPosition();
    // What the stage would store: on a geographic map a turn out stops at the whole world.
    const QRectF zoomed = stage->fittedExtent(zoomedExtent(
        extent, delta > 0 ? kWheelZoomIn : kWheelZoomOut, stage->stage2Spatial(point)));
    if (zoomed.isNull() || !zIsFinite(zoomed) || zoomed == extent || !g_history)
        return;

    const ulong timestamp = event->timestamp();
    // Timestamps are unsigned, so the order is checked before subtracting. The gap counts from the
    // previous turn: turns at 1000, 1400 and 1800 share one step, while one at 2301 starts
    // another.
    const bool sameBurst = m_wheelMergeId != -1 && m_wheelStage == stage &&
        timestamp >= m_lastWheelTimestamp &&
        timestamp - m_lastWheelTimestamp <= kWheelMergeInterval;
    if (!sameBurst)
        m_wheelMergeId = ZMorphEditing::nextMergeId();
    m_wheelStage = stage;
    m_lastWheelTimestamp = timestamp;
    g_history->modifyItemAttributeMerge(stage, QString::fromLatin1(kSpatialPosition),
                                        QVariant(zoomed), m_wheelMergeId);
}

void ZMapEditor::hoverMoveEvent(QHoverEvent *event)
{
    event->ignore();
}
