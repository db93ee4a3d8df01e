#pragma once

#include "view/ZCreator.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QTimer>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The smart shape tool (QML singleton "SmartShapeCreator", tool name "SmartShapeCreator"): the
// user drags a rectangle over the page, or in grab-cut mode draws a free lasso; 200 ms after
// the release (so the overlay has erased its red outline) the tool grabs what the screen shows
// of the page view, finds the foreground (by Otsu's threshold in the rectangle, by grab-cut in
// the lasso), traces it and adds a path shape symbol over it as one undo step. Unless Ctrl was
// held at the release, the selector is installed with the new symbol selected; with Ctrl the
// tool stays for the next area and the selection is kept.
class ZEKRACORE_EXPORT ZSmartShapeCreator : public ZCreator
{
    Q_OBJECT
    Q_PROPERTY(bool grabCut READ grabCut WRITE setGrabCut NOTIFY grabCutChanged)

public:
    explicit ZSmartShapeCreator(QQuickItem *parent = nullptr);
    ~ZSmartShapeCreator() override;

    // Lasso and grab-cut (true, the default) or rectangle and threshold.
    bool grabCut() const { return m_grabCut; }
    // Stores a different value, shows the mode's cursor when installed, emits grabCutChanged.
    void setGrabCut(bool grabCut);

    // Ctrl was held at the last release.
    bool keepTool() const { return m_keepTool; }
    // The last dragged rectangle (tool coordinates), null at first.
    QRect rect() const { return m_rect; }
    // The last lasso; after a grab-cut, the outline found.
    QPainterPath path() const { return m_path; }
    // A release started the delay before processing.
    bool isProcessPending() const { return m_timer.isActive(); }

    // The red outline of the drag in progress.
    void paint(QPainter *painter) override;
    // ZTool's install (the selection stays), then the mode's cursor.
    void onInstall(ZExplorer *view) override;
    // The normal cursor, then the base uninstall.
    void onUninstall(ZExplorer *view) override;

signals:
    void grabCutChanged();

protected slots:
    // Grabs the screen and adds the traced shape (see the class comment).
    virtual void process();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // A drag whose box is narrower and lower than 2 pixels is dropped; otherwise the lasso or
    // rectangle is kept and processing starts after 200 ms.
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space moves the page while no drag runs; other keys go to the base.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Taken and ignored, so the page view does not zoom.
    void wheelEvent(QWheelEvent *event) override;

    // The cursor of the mode: CT_SELECT_CURVE for grab-cut, CT_RECTANGLESELECT otherwise.
    void showToolCursor();
    // After a result: unless keepTool, installs the selector and selects symbol (when any).
    void finish(ZSymbol *symbol);

    QPolygonF m_polygon;
    QPainterPath m_path;
    QRect m_rect;
    QTimer m_timer;
    bool m_keepTool = false;
    bool m_grabCut = true;
};
