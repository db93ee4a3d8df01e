#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QMap>
#include <QPointF>

class QPainter;
class ZShape;

// The on-page editor of shapes on touch devices, made in place of ZShapeEditor when the
// program runs as the mobile variant. Same tool name, "ShapeEditor", so the shape templates
// find it the same way. The finger moves the points directly; the release records every point
// the gesture moved as one undo step.
class ZEKRACORE_EXPORT ZMobileShapeEditor : public ZEditor
{
    Q_OBJECT

public:
    explicit ZMobileShapeEditor(QQuickItem *parent = nullptr);
    ~ZMobileShapeEditor() override;

    int draggedIndex() const { return m_draggedIndex; }

    void paint(QPainter *painter) override;
    void onInstall(ZExplorer *view) override;
    void onUninstall(ZExplorer *view) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    ZShape *currentShape() const;
    // Records the points the gesture moved and ends it.
    void finishGesture();

    int m_draggedIndex = -1;
    QPointF m_grabOffset;
    QMap<int, QPointF> m_startPositions;
    // The geometry's saved state before the gesture's first move, put back before the
    // gesture is recorded so that undo returns to it exactly.
    QJsonObject m_startState;
};
