#pragma once

#include "document/ZTool.h"

#include <QPointF>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The hand tool (QML singleton "Pan", reached through pan()): a drag moves the page one to one
// with the pointer, the arrow keys scroll it and the wheel zooms about the pointer. It shows
// the open hand over the page. Without a design page it does nothing.
class ZEKRACORE_EXPORT ZPan : public ZTool
{
    Q_OBJECT
public:
    // Named "Pan", with its overlay and hover events.
    explicit ZPan(QQuickItem *parent = nullptr);
    ~ZPan() override;

    // ZTool's install, then the open hand.
    void onInstall(ZExplorer *view) override;
    // ZTool's uninstall; a drag ends and the system cursor comes back.
    void onUninstall(ZExplorer *view) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    // Arrows move the page by one step (1 / the design page's scale), ten with Shift or Ctrl.
    // Every key press that reaches the tool is consumed.
    void keyPressEvent(QKeyEvent *event) override;
    // Zooms by 1.25 (turned up) or 0.8 (down) about the pointer's whole pixel.
    void wheelEvent(QWheelEvent *event) override;

private:
    // A mouse button is down on the tool.
    bool m_dragging = false;
    // The whole-pixel view position of the last press or move.
    QPointF m_lastPosition;
};
