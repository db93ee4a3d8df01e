#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickPaintedItem>

class QPainter;
class ZMapPointLayer;

// The painted child of a point layer: draws the layer in layer coordinates, shifted by its own
// position. It covers the part of the layer the page view shows, at the view's resolution, or
// the whole layer at its own while switched to full rendering (exports and grabs switch it
// through isFullRender, beginFullRender and endFullRender, as styled shapes have them).
class ZEKRACORE_EXPORT ZMapPointLayerPainter : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit ZMapPointLayerPainter(ZMapPointLayer *layer);
    void paint(QPainter *painter) override;
    // True while only the part the page view shows is painted.
    Q_INVOKABLE bool isFullRender() const { return !m_whole; }
    Q_INVOKABLE void beginFullRender();
    Q_INVOKABLE void endFullRender();
    // Covers the visible part (or all) of the layer at the view's scale (or 1), and repaints.
    void fit();

private:
    ZMapPointLayer *m_layer;
    bool m_whole = false;
    double m_scale = 1.0;
};
