#pragma once

#include "canvas/ZAbstractBrush.h"

// The paint brush: a press stamps one dab of the brush picture in the paint colour at the
// mouse, a drag stamps one every span pixels along the way (source-over). Alt with a press
// picks the paint colour from the raster instead. Keys adjust the paint colour and the pen:
// A, R, G, B, H, S and V the alpha, red, green, blue, hue, saturation and lightness by 0.01,
// F the flow, X the angle and Z the size by 2; down, or up with Shift.
class ZEKRACORE_EXPORT ZNormalBrush : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZNormalBrush(ZCanvasHost *editor);

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event, qreal weight) override;
    void mouseMoveEvent(QMouseEvent *event, qreal weight) override;

    // Puts dab onto raster centred at centre (dabRect()), telling the editor first; pixels
    // outside raster are skipped. Nothing for a null raster or dab.
    virtual void drawDab(QImage &raster, const QImage &dab, const QPointF &centre);

    // Starts a stroke: seeds the jitter and sets the carry to 0.
    void beginStroke();
    // Stamps one dab (flow and jitter applied) at point moved by the position jitter.
    void stamp(QImage &raster, const QPointF &point);
    // Stamps dabs every span pixels along the segment from to to, the first one span less the
    // carry after from; the carry becomes the distance from the last dab to to.
    void strokeTo(QImage &raster, const QPointF &from, const QPointF &to);

    // The distance travelled since the last dab; a press sets it to 0.
    double carry() const { return m_carry; }

protected:
    // The part of the dab at centre inside raster, after telling the editor that it is about
    // to change and growing the dirty rectangle by the whole dab; empty when there is nothing
    // to draw.
    QRect beginDab(QImage &raster, const QImage &dab, const QPointF &centre);

private:
    double m_carry = 0;
    QImage m_premultiplied;
    qint64 m_premultipliedKey = 0;
};
