/*
 * Paints dabs into the canvas raster from mouse events and changes the colour or the pen from key
 * presses. A press begins a stroke and stamps once; a move hands its segment to strokeTo(), which
 * calls stamp() at even distances, and stamp() makes a dab and passes it to drawDab().
 * beginStroke() has to come before the first segment, because m_carry takes the leftover distance
 * from one segment into the next.
 */
#include "canvas/ZNormalBrush.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The smallest distance between two dabs: a span of 0 or less would stamp without end.
constexpr double MinimumSpan = 0.5;

// Keeps a colour component in the range QColor accepts: 0.005 lowered by 0.01 gives 0, not -0.005.
double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}
} // namespace

ZNormalBrush::ZNormalBrush(ZCanvasHost *editor) : ZAbstractBrush(editor) { }

QRect ZNormalBrush::beginDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    if (raster.isNull() || dab.isNull())
        return QRect();
    // Converted before aboutToPaint(), so that call already gets the image in the format the dab
    // is drawn into.
    if (raster.format() != QImage::Format_ARGB32_Premultiplied)
        raster = raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect rect = dabRect(dab.size(), centre);
    growDirty(rect);
    const QRect inside = rect & raster.rect();
    if (!inside.isEmpty())
        aboutToPaint(inside, raster);
    return inside;
}

void ZNormalBrush::drawDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    const QRect inside = beginDab(raster, dab, centre);
    if (inside.isEmpty())
        return;
    // The dab in the raster's premultiplied form, kept while the same dab comes again, so
    // consecutive dabs of a stroke are not converted one by one.
    if (dab.cacheKey() != m_premultipliedKey) {
        // A QImage gets a new cacheKey() when its pixels are changed, so an equal key means the
        // stored copy still matches.
        m_premultiplied = dab.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_premultipliedKey = dab.cacheKey();
    }
    QPainter painter(&raster);
    // Drawn from the whole dab's corner, not from the visible part's: the painter clips what lies
    // outside the raster.
    painter.drawImage(dabRect(dab.size(), centre).topLeft(), m_premultiplied);
}

void ZNormalBrush::beginStroke()
{
    seedForStroke();
    m_carry = 0;
}

void ZNormalBrush::stamp(QImage &raster, const QPointF &point)
{
    const QImage dab = makeDab(true, true);
    drawDab(raster, dab, jitterPosition(point));
}

void ZNormalBrush::strokeTo(QImage &raster, const QPointF &from, const QPointF &to)
{
    const double distance = float(QLineF(from, to).length());
    const double span = std::max(this->span(), MinimumSpan);
    // With a span of 10, a carry of 4 and a distance of 25, dabs fall at 6 and 16; next ends at 26
    // and the carry becomes 25 - 26 + 10 = 9, the distance since the dab at 16.
    double next = span - m_carry;
    // A move too short to reach the next dab only adds to the carry, so many small moves still add
    // up to one.
    if (distance <= next) {
        m_carry += distance;
        return;
    }
    while (next < distance) {
        stamp(raster, from + (to - from) * (next / distance));
        next += span;
    }
    m_carry = distance - next + span;
}

void ZNormalBrush::mousePressEvent(QMouseEvent *event, qreal)
{
    ZCanvas *target = canvas();
    if (!target)
        return;
    QImage &raster = target->raster();
    const QPointF point = previousPoint();
    if (event->modifiers() & Qt::AltModifier) {
        const QPoint pixel(int(point.x()), int(point.y()));
        // In a premultiplied raster pixel() returns the stored value, so half-transparent red
        // reads as 128, 0, 0, 128 and is turned back into 255, 0, 0, 128.
        if (editor() && raster.valid(pixel))
            editor()->setColor(QColor::fromRgba(qUnpremultiply(raster.pixel(pixel))));
        return;
    }
    beginStroke();
    stamp(raster, point);
}

void ZNormalBrush::mouseMoveEvent(QMouseEvent *event, qreal)
{
    if (ZCanvas *target = canvas())
        strokeTo(target->raster(), previousPoint(), rasterPosition(event));
}

void ZNormalBrush::keyPressEvent(QKeyEvent *event)
{
    ZCanvasHost *owner = editor();
    if (!owner)
        return;
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 0.01 : -0.01;
    const int penStep = (event->modifiers() & Qt::ShiftModifier) ? 2 : -2;
    QColor colour = owner->color();
    switch (event->key()) {
    case Qt::Key_A:
        colour.setAlphaF(clampUnit(colour.alphaF() + step));
        break;
    case Qt::Key_R:
        colour.setRedF(clampUnit(colour.redF() + step));
        break;
    case Qt::Key_G:
        colour.setGreenF(clampUnit(colour.greenF() + step));
        break;
    case Qt::Key_B:
        colour.setBlueF(clampUnit(colour.blueF() + step));
        break;
    case Qt::Key_H:
    case Qt::Key_S:
    case Qt::Key_V: {
        qreal h = 0, s = 0, l = 0, a = 0;
        colour.toHsl().getHslF(&h, &s, &l, &a);
        // QColor gives a grey the hue -1, which fromHslF() does not take, so a grey starts from
        // hue 0.
        h = std::max<qreal>(h, 0);
        if (event->key() == Qt::Key_H)
            h = clampUnit(h + step);
        else if (event->key() == Qt::Key_S)
            s = clampUnit(s + step);
        else
            l = clampUnit(l + step);
        colour = QColor::fromHslF(h, s, l, a);
        break;
    }
    // The pen keys return at once, as they leave the paint colour alone and need no setColor().
    case Qt::Key_F:
        setFlow(flow() + penStep);
        return;
    case Qt::Key_X:
        setAngle(angle() + penStep);
        return;
    case Qt::Key_Z:
        setBrushSize(brushSize() + penStep);
        return;
    default:
        return;
    }
    // The H, S and V cases leave the colour in HSL form; toRgb() hands the owner the same form for
    // every key.
    owner->setColor(colour.toRgb());
}
