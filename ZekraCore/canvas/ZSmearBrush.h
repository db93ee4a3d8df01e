#pragma once

#include "canvas/ZAbstractBrush.h"

// The smear brush: a press takes a sample of the raster under the dab; a drag carries it one
// pixel step at a time, blending it into the raster by the dab's alpha and the flow and
// taking up the blended colour, so colour is pulled along the stroke. The blend works on
// premultiplied values, so colour pulled into transparent pixels keeps its hue.
class ZEKRACORE_EXPORT ZSmearBrush : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZSmearBrush(ZCanvasHost *editor);

    void mousePressEvent(QMouseEvent *event, qreal weight) override;
    void mouseMoveEvent(QMouseEvent *event, qreal weight) override;

    // Takes the dab's shape (jitter applied, full flow) as the mask and the raster under it
    // centred at point as the sample; false without dab.
    bool takeSample(QImage &raster, const QPointF &point);
    // Carries the sample from from to to in steps of one pixel along the longer axis (a
    // segment shorter than a pixel does nothing).
    void smear(QImage &raster, const QPointF &from, const QPointF &to);

    // The sample taken at the press (premultiplied), the dab's shape as its mask; both null
    // before a press.
    QImage sample() const { return m_sample; }
    QImage mask() const { return m_mask; }

private:
    QImage m_mask;
    QImage m_sample;
};
