/*
 * Draws the editor's overlay in item coordinates: the dashed frame, the selection outline, the
 * brush's own drawing and, while hovering in a painting mode, the brush outline. Each part
 * restores the painter, so pens and brushes don't leak into the next.
 */
#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

void ZCanvasEditor::paint(QPainter *painter)
{
    // Cleared before the early return; otherwise every later update(rect) would keep asking for a
    // whole repaint.
    m_wholeUpdatePending = false;
    if (m_mobile || !canvas())
        return;
    paintOverlay(painter);
}

void ZCanvasEditor::paintOverlay(QPainter *painter)
{
    updateAuxPoint();
    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(QPolygonF(QVector<QPointF>(m_corners.begin(), m_corners.end())));
    if (m_mode == Select && (hasSelection() || !m_selection.rubberBand().isEmpty())) {
        m_outline.paint(
            painter, [this](const QPointF &point) { return mapFromCanvas(point); },
            QSizeF(width(), height()));
    }
    painter->restore();

    if (brush()) {
        painter->save();
        brush()->paint(painter);
        painter->restore();
    }
    if (paintsWithBrushOutline() && m_input.hovering())
        paintBrushOutline(painter);
}

void ZCanvasEditor::paintBrushOutline(QPainter *painter)
{
    const QPainterPath brushOutline = this->brushOutline();
    if (brushOutline.isEmpty())
        return;
    const QImage image = brush()->brushImage();
    if (image.isNull() || image.width() == 0)
        return;
    const QPointF at = mapToCanvas(m_input.hoverPosition());
    QTransform transform;
    // QTransform applies the last call first: centre the image, scale, rotate, then move to the
    // pointer. With brush size 50 and a 200 x 200 image the scale is 0.25, so at angle 0 the image
    // point (200, 100) lands 25 canvas units right of the pointer.
    transform.translate(at.x(), at.y());
    transform.rotate(brush()->angle());
    const double scale = double(brush()->brushSize()) / image.width();
    transform.scale(scale, scale);
    transform.translate(-image.width() / 2.0, -image.height() / 2.0);
    QPainterPath outline = brushOutline;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPointF p = mapFromCanvas(transform.map(QPointF(outline.elementAt(i))));
        outline.setElementPositionAt(i, p.x(), p.y());
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter->drawPath(outline);
    painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter->drawPath(outline);
    painter->restore();
}
