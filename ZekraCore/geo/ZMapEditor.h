#pragma once

#include "document/ZTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class ZMapStage;

// The map editor tool (QML singleton "MapEditor", reached through mapEditor()): it pans and
// zooms the map of the map stage being edited, that is the designer's current stage when it
// is a ZMapStage. A drag moves the map with the pointer, so that the projected point under the
// pointer follows it and the symbols on the map keep their projected places; the wheel zooms
// about the projected point under the pointer inside the map's content rectangle (1.1 times
// forward, 0.8 times back); a double click outside the content rectangle ends the map editing.
// Whenever an event (or the install) finds no map stage, the selection tool becomes current.
//
// Undo: a drag changes the extent directly while it runs and is recorded at release as one
// step; wheel turns whose event timestamps lie within 500 ms of the previous turn's are merged
// into one step.
class ZEKRACORE_EXPORT ZMapEditor : public ZTool
{
    Q_OBJECT
public:
    // Named "ZMapEditor", with its overlay and hover events.
    explicit ZMapEditor(QQuickItem *parent = nullptr);
    ~ZMapEditor() override;

    // Draws nothing.
    void paint(QPainter *painter) override;
    // With a map stage the page view shows the move cursor; without, the selection tool
    // becomes current at once.
    void onInstall(ZExplorer *view) override;
    // A drag under way ends: recorded when its stage is still being edited, else its start
    // extent is put back.
    void onUninstall(ZExplorer *view) override;

    // The designer's current stage as a map stage, or null.
    static ZMapStage *mapStage();

protected:
    // Ignored, so that the page view's keys (Escape leaves the editing) still work.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;

private:
    // Makes the selection tool current.
    static void leaveToSelector();
    // The map being edited; without one the selection tool becomes current and the answer is
    // null.
    static ZMapStage *stageOrLeave();
    // A view point mapped into stage's coordinates.
    static QPointF toStage(ZMapStage *stage, const QPointF &viewPoint);
    // Ends a drag: with record its change of extent becomes one undo step, otherwise the start
    // extent is put back. Nothing when no drag runs.
    void finishDrag(bool record);

    // The whole-pixel view position of the last press or move.
    QPointF m_lastPosition;
    // The stage a press started a drag on, and its extent at the press.
    QPointer<ZMapStage> m_dragStage;
    QRectF m_dragStartExtent;
    bool m_dragging = false;
    // The last wheel turn that zoomed: its stage, event timestamp and merge id.
    QPointer<ZMapStage> m_wheelStage;
    ulong m_lastWheelTimestamp = 0;
    qint64 m_wheelMergeId = -1;
};
