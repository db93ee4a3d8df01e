#pragma once

#include "canvas/ZAbstractBrush.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>

// The colour-region brush of the canvas editor's three matting modes: a left press grows a
// region of similar colour from the pressed raster pixel, traces it into a smooth outline and
// shows it; moving with the button down grows it from the new pixel. The release erases the
// region (MattingPixel), fills it with the editor's fill colour (MattingFill), each as one
// history step of the editor's raster stroke, or adds it to the design page as a new shape
// symbol filled with the pressed pixel's colour (MattingShape), one history step of its own.
// The keys Up and Down raise and lower the current channel's tolerance by 2.
//
// The channel compared is the editor's mattingChanel (0 hue, 1 saturation, 2 the mean of red,
// green and blue, 3 red, 4 green, 5 blue) with that channel's tolerance; the outline's corner
// threshold is the editor's tracingTol.
class ZEKRACORE_EXPORT ZTracingRegion : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZTracingRegion(ZCanvasEditor *editor);
    ~ZTracingRegion() override;

    // Set from a left press to the release; a right press clears it.
    bool isActive() const { return m_active; }
    // The pressed pixel, canvas-local raster coordinates.
    QPoint seed() const { return m_seed; }
    // The traced region in raster pixels; empty while inactive.
    QPainterPath region() const { return m_region; }

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event, qreal weight) override;
    void mouseMoveEvent(QMouseEvent *event, qreal weight) override;
    void mouseReleaseEvent(QMouseEvent *event, qreal weight) override;
    void paint(QPainter *painter) override;

private:
    void setSeed(const QMouseEvent *event);
    // Clears the region, computes it again from the seed while active and repaints the editor.
    void computeRegion();
    // Changes the raster inside the region as one step of the editor's stroke: cleared, or
    // filled with colour.
    void paintRegion(bool clear, const QColor &colour);
    void addShapeSymbol();
    void repaint();

    QPoint m_seed;
    bool m_active = false;
    QPainterPath m_region;
};

// The channel value a colour-region fill compares for a pixel of straight (not premultiplied)
// red, green and blue, as the editor's mattingChanel numbers the channels; 0 for any other
// channel.
ZEKRACORE_EXPORT int colourRegionChannelValue(QRgb straight, int channel);

// The pixels that a press at seed selects in raster, as a Format_Grayscale8 picture of its size:
// 255 for a selected pixel, 0 for any other. Filled first in first out over the eight
// neighbours of each selected pixel. When the seed pixel is visible (alpha above 0), a pixel
// joins when it is visible and its channel value differs from the seed's by at most tolerance;
// when the seed is fully transparent, a pixel joins when it is not fully opaque and its alpha is
// at most tolerance. Channel values are read from the straight colour (a premultiplied raster
// is unpremultiplied; a fully transparent pixel reads as black). A null picture when seed lies
// outside the raster.
ZEKRACORE_EXPORT QImage colourRegionMask(const QImage &raster, const QPoint &seed, int channel,
                                         int tolerance);

// The outline of colourRegionMask(raster, seed, channel, tolerance) in raster pixels, traced
// with potrace's default parameters and the corner threshold tracingTol / 100 (tracingTol
// 0..100). Empty when seed lies outside the raster or the trace fails.
ZEKRACORE_EXPORT QPainterPath traceColourRegion(const QImage &raster, const QPoint &seed,
                                                int channel, int tolerance, int tracingTol);
