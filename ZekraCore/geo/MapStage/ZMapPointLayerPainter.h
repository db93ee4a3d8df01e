#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QQuickPaintedItem>

class QPainter;
class ZMapPointLayer;

// The painted child of a point layer: draws the layer in layer coordinates, shifted by its own
// position. It covers the part of the layer the page view shows, at the view's resolution, or
// the whole layer at its own while switched to full rendering (exports and grabs switch it
// through isFullRender, beginFullRender and endFullRender, as styled shapes have them).
//
// Drawing in steps: tens of thousands of markers and labels take a good part of a second to
// draw, which a single frame would spend with the window held. Between beginSteps() and
// endSteps() the layer is drawn into a picture of the painter's own, one band of rows per call
// of drawStep() on the GUI thread, and every frame only copies that picture; a change of the
// layer or of the part shown starts the bands again. After endSteps() the item keeps the
// pixels it was given and draws directly again at its next change.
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
    // The layer's content changed: repaints (and starts the bands again while in steps).
    void changed();

    void beginSteps();
    // Draws the next band; true once every band is drawn and asked to be shown.
    bool drawStep();
    // The part of the bands drawn, 0 to 1.
    double stepsDone() const;
    void endSteps();
    bool inSteps() const { return m_inSteps; }

private:
    void restartSteps();

    ZMapPointLayer *m_layer;
    bool m_whole = false;
    double m_scale = 1.0;
    bool m_inSteps = false;
    // The picture drawn so far, the item's size in pixels, and the first row of the next band.
    QImage m_steps;
    int m_nextRow = 0;
};
