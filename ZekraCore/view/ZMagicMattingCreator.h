#pragma once

#include "view/ZCreator.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The magic wand (QML type "ZMagicMattingCreator", tool name "SmartShapeCreator"): the first
// left press grabs what the screen shows of the page view; each click or drag grows a region
// of colours near the clicked pixel's (a total RGB difference of at most 3 x tolerance) on a
// half-size copy of the grab. A release without Ctrl (or the keypad's Enter) turns the regions
// into a path shape symbol (isShape) or a cut-out image symbol and installs the selector with
// it selected; with Ctrl held the user adds further regions first. Escape and a press of
// another button clear the regions; the wheel changes the tolerance by 1.
class ZEKRACORE_EXPORT ZMagicMattingCreator : public ZCreator
{
    Q_OBJECT
    Q_PROPERTY(bool isShape READ isShape WRITE setIsShape NOTIFY isShapeChanged)
    Q_PROPERTY(int tolerance READ tolerance WRITE setTolerance NOTIFY toleranceChanged)

public:
    explicit ZMagicMattingCreator(QQuickItem *parent = nullptr);
    ~ZMagicMattingCreator() override;

    bool isShape() const { return m_isShape; }
    // Stores a different value, shows the wand cursor when installed, emits isShapeChanged.
    void setIsShape(bool isShape);
    int tolerance() const { return m_tolerance; }
    // Stores a different value, emits toleranceChanged and repaints; the region is not grown
    // again. Not bounded: a negative tolerance matches nothing.
    void setTolerance(int tolerance);

    // The grab scaled to half width and height; null while no grab exists.
    QImage halfImage() const { return m_halfImage; }
    // One byte per pixel of halfImage(), 255 for the region and 0 elsewhere; empty while no
    // grab exists.
    QByteArray mask() const { return m_mask; }
    // The region's outline in tool coordinates.
    QPainterPath regionPath() const { return m_regionPath; }

    // Fills and outlines the region.
    void paint(QPainter *painter) override;
    // ZTool's install; the grab and the region are dropped; the wand cursor.
    void onInstall(ZExplorer *view) override;
    // The grab and the region are dropped; the normal cursor; the base uninstall.
    void onUninstall(ZExplorer *view) override;

signals:
    void isShapeChanged();
    void toleranceChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Floods every pending seed into the mask and traces the mask into regionPath.
    void growRegion();
    // Marks the pixels joined to seed whose colour is near the seed's.
    void growRegionFromSeed(const QPoint &seed);
    // Empties the mask, the region and the seeds (keeping the grab).
    void clearRegion();
    // Drops the grab as well.
    void dropGrab();
    // The region becomes a symbol, the selector is installed with it selected.
    void createResult();

    QImage m_fullImage;
    QImage m_halfImage;
    QByteArray m_mask;
    QPainterPath m_regionPath;
    bool m_isShape = true;
    int m_tolerance = 32;
    QList<QPoint> m_seeds;
};
