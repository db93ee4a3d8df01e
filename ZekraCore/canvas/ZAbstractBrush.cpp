/*
 * Keeps a brush's tip picture, pen settings, jitter generator and last dab, and links them to the
 * editor. Pictures enter through setSource() or setPen(); takeImage() then drops what came from
 * the old picture, and outline and dab are made again on demand. For a stroke, seedForStroke()
 * belongs before the first jittered draw and aboutToPaint() before the pixels change.
 * makeDabImage() turns pen, paint colour and jitter into parameters, which dab() renders or
 * answers from the kept dab. The editor pointer may be null or become null when the editor is
 * destroyed, so it is checked before use.
 */
#include "canvas/ZAbstractBrush.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasRasterHistory.h"
#include "canvas/ZImageTracing.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QImageReader>
#include <QMouseEvent>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

bool isMultiColouredImage(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool haveFirst = false;
    QRgb first = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            // Alpha is masked off, so a soft edge does not count as a second colour: 0x80ff0000
            // and 0xffff0000 are the same red.
            const QRgb colour = line[x] & 0x00ffffffu;
            if (!haveFirst) {
                first = colour;
                haveFirst = true;
            } else if (colour != first) {
                return true;
            }
        }
    }
    return false;
}

namespace {
// The picture of the local file of url; null when it gives none or one over the size limit
// (the reader is told the limit before decoding).
QImage readBrushImage(const QUrl &url)
{
    QImageReader reader(url.toLocalFile());
    const QSize size = reader.size();
    // An invalid size means the reader can't tell it before decoding; the check after read()
    // covers that case.
    if (size.isValid() &&
        (size.width() > ZAbstractBrush::MaxImageSide ||
         size.height() > ZAbstractBrush::MaxImageSide))
        return QImage();
    const QImage image = reader.read();
    if (image.width() < 1 || image.height() < 1 || image.width() > ZAbstractBrush::MaxImageSide ||
        image.height() > ZAbstractBrush::MaxImageSide)
        return QImage();
    return image;
}
} // namespace

ZAbstractBrush::ZAbstractBrush(ZCanvasHost *editor) : m_editor(editor)
{
    // resource() is asked only while the core runs; otherwise the brush starts without a picture.
    if (zekraValid()) {
        const QVariantList brushes = resource().defaultBrush().toList();
        if (!brushes.isEmpty() && brushes.first().type() == QVariant::Map)
            setSource(brushes.first().toMap().value(QStringLiteral("brush")).toUrl());
    }
    setBrushSize(30);
    setSpan(1.0);
}

ZAbstractBrush::~ZAbstractBrush() = default;

ZCanvasHost *ZAbstractBrush::editor() const
{
    return m_editor;
}

// Replaces the picture and resets everything derived from it. The editor is not told here; callers
// follow with tellEditor().
void ZAbstractBrush::takeImage(const QImage &image)
{
    m_image = image;
    m_outline = QPainterPath();
    m_outlineTraced = false;
    m_imageColoured = isMultiColouredImage(image);
    // The kept dab is matched by parameters alone, which don't identify the picture, so it must be
    // dropped here or the old tip would go on painting.
    m_dab = QImage();
}

QPainterPath ZAbstractBrush::outline() const
{
    // A flag rather than a test for an empty path, so that a picture with no outline isn't traced
    // at each call.
    if (!m_outlineTraced) {
        m_outline = traceImageToPath(m_image, 0);
        m_outlineTraced = true;
    }
    return m_outline;
}

void ZAbstractBrush::tellEditor()
{
    // A brush that is not the current one stays silent, but while the editor has no current brush
    // this one may speak.
    if (!m_editor || (m_editor->brush() && m_editor->brush() != this))
        return;
    m_editor->brushOutlineChanged();
    m_editor->setBrushImageColoured(m_imageColoured);
}

void ZAbstractBrush::repaintEditor()
{
    if (!m_editor)
        return;
    const int mode = m_editor->mode();
    if (mode == ZCanvasHost::Normal || mode == ZCanvasHost::Eraser || mode == ZCanvasHost::Smear)
        m_editor->update();
}

void ZAbstractBrush::setSource(const QUrl &url)
{
    // Compares the URL only: a file rewritten under the same URL is not read again here, whereas
    // setPen() reads it each time.
    if (url == m_pen.source)
        return;
    const QImage image = readBrushImage(url);
    if (!image.isNull()) {
        m_pen.source = url;
        takeImage(image);
        if (m_editor) {
            tellEditor();
            // Only a fully opaque colour is changed, and only its alpha: 255 becomes 0, while a
            // chosen 128 stays.
            if (m_imageColoured && m_editor->color().alpha() == 255) {
                QColor colour = m_editor->color();
                colour.setAlpha(0);
                m_editor->setColor(colour);
            }
            repaintEditor();
        }
    }
    // Also reached when the picture was refused, so that a control showing the new URL can go back
    // to the kept one.
    emit penChanged();
}

// Takes the pen as a whole with a single penChanged(), instead of one for each field.
void ZAbstractBrush::setPen(const ZCanvasPen &pen)
{
    m_pen = pen;
    const QImage image = readBrushImage(pen.source);
    if (!image.isNull()) {
        takeImage(image);
        tellEditor();
    }
    repaintEditor();
    emit penChanged();
}

void ZAbstractBrush::setSpan(double span)
{
    // NaN differs even from itself, so without the finite check it would pass as a new value each
    // time.
    if (!std::isfinite(span) || span == m_pen.span)
        return;
    m_pen.span = span;
    emit penChanged();
}

// Shared by the integer setters, with member a field of m_pen. They clamp before calling, so
// setBrushSize(500) on a brush already at 200 emits nothing.
void ZAbstractBrush::setInt(int &member, int value)
{
    if (member == value)
        return;
    member = value;
    emit penChanged();
}

void ZAbstractBrush::setBrushSize(int size)
{
    setInt(m_pen.brushSize, std::clamp(size, 1, 200));
}

void ZAbstractBrush::setFlow(int flow)
{
    setInt(m_pen.flow, std::clamp(flow, 1, 100));
}

// The angle is kept as given, without wrapping: 370 stays 370.
void ZAbstractBrush::setAngle(int angle)
{
    setInt(m_pen.angle, angle);
}

void ZAbstractBrush::setSizeOffset(int value)
{
    setInt(m_pen.sizeOffset, value);
}

void ZAbstractBrush::setFlowOffset(int value)
{
    setInt(m_pen.flowOffset, value);
}

void ZAbstractBrush::setAngleOffset(int value)
{
    setInt(m_pen.angleOffset, value);
}

void ZAbstractBrush::setPosOffset(int value)
{
    setInt(m_pen.posOffset, std::clamp(value, 0, 1000));
}

void ZAbstractBrush::setHueOffset(int value)
{
    setInt(m_pen.hueOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setSatOffset(int value)
{
    setInt(m_pen.satOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setValueOffset(int value)
{
    setInt(m_pen.valueOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setDeepen(bool deepen)
{
    if (deepen == m_pen.deepen)
        return;
    m_pen.deepen = deepen;
    emit penChanged();
}

QImage ZAbstractBrush::dab(const ZDabParameters &parameters)
{
    // A null dab is never taken as a hit, so a rendering that gave nothing is tried again.
    if (m_dab.isNull() || !(parameters == m_dabParameters)) {
        m_dab = renderDab(m_image, parameters);
        m_dabParameters = parameters;
    }
    return m_dab;
}

void ZAbstractBrush::keyPressEvent(QKeyEvent *) { }
void ZAbstractBrush::keyReleaseEvent(QKeyEvent *) { }
void ZAbstractBrush::mousePressEvent(QMouseEvent *, qreal) { }
void ZAbstractBrush::mouseMoveEvent(QMouseEvent *, qreal) { }
void ZAbstractBrush::mouseReleaseEvent(QMouseEvent *, qreal) { }
void ZAbstractBrush::mouseDoubleClickEvent(QMouseEvent *) { }
void ZAbstractBrush::hoverMoveEvent(QHoverEvent *) { }
void ZAbstractBrush::paint(QPainter *) { }
void ZAbstractBrush::onDeleteSelection() { }

void ZAbstractBrush::settle() { }

QRect ZAbstractBrush::dabRect(const QSize &size, const QPointF &centre)
{
    // Truncation goes toward zero on both sides of the origin: a width of 5 centred at 10 starts
    // at 7 (from 7.5), centred at 1 it starts at -1 (from -1.5). changeUnderDab() uses this same
    // corner to line up dab and raster.
    return QRect(int(centre.x() - size.width() / 2.0), int(centre.y() - size.height() / 2.0),
                 size.width(), size.height());
}

ZCanvas *ZAbstractBrush::canvas() const
{
    return m_editor ? m_editor->canvas() : nullptr;
}

QPointF ZAbstractBrush::previousPoint() const
{
    return m_editor ? m_editor->previousPoint() : QPointF();
}

QPointF ZAbstractBrush::rasterPosition(const QMouseEvent *event) const
{
    return m_editor ? m_editor->mapToCanvasLocal(event->localPos()) : event->localPos();
}

void ZAbstractBrush::aboutToPaint(const QRect &rect, const QImage &raster)
{
    // The history gets only pixels inside the raster, and no call at all for a dab that falls
    // wholly outside.
    const QRect inside = rect & raster.rect();
    if (m_editor && !inside.isEmpty())
        m_editor->rasterHistory().aboutToPaint(inside);
}

void ZAbstractBrush::growDirty(const QRect &rect)
{
    if (m_editor)
        m_editor->rasterHistory().growDirty(rect);
}

QImage ZAbstractBrush::makeDab(bool useFlow, bool jitter)
{
    const QColor colour = m_editor ? m_editor->color() : QColor(0, 0, 0, 255);
    return makeDabImage(this, colour, useFlow, jitter);
}

void ZAbstractBrush::seedForStroke()
{
    m_random.seed(m_fixedSeed ? *m_fixedSeed
                              : quint32(QDateTime::currentMSecsSinceEpoch() & 0xffffffffu));
}

QPointF ZAbstractBrush::jitterPosition(const QPointF &position)
{
    // The width of the jitter range in pixels: posOffset 50 with brushSize 30 gives 15, so each
    // axis moves by -7.5 to 6.5. A range of 1 would only shift by a constant -0.5, so it counts as
    // no jitter and draws nothing from the generator.
    const int range = m_pen.posOffset * m_pen.brushSize / 100;
    if (range <= 1)
        return position;
    const double x = position.x() + int(m_random.bounded(range)) - range / 2.0;
    const double y = position.y() + int(m_random.bounded(range)) - range / 2.0;
    return QPointF(x, y);
}

QImage makeDabImage(ZAbstractBrush *brush, const QColor &paintColour, bool useFlow, bool jitter)
{
    if (!brush)
        return QImage();
    int sizeJitter = 0;
    int angleJitter = 0;
    int flowJitter = 0;
    double hueJitter = 0;
    double satJitter = 0;
    double lightJitter = 0;
    // All six numbers are drawn even where an amplitude is 0, so changing one offset doesn't shift
    // the numbers the others get in a stroke with a fixed seed. Keep the order for the same
    // reason.
    if (jitter) {
        QRandomGenerator &random = brush->random();
        // The cast truncates toward zero: with sizeOffset 10, a draw of 0.95 gives 4.5 and so 4,
        // and 0.05 gives -4.
        sizeJitter = int((random.generateDouble() - 0.5) * brush->sizeOffset());
        angleJitter = int((random.generateDouble() - 0.5) * brush->angleOffset());
        flowJitter = int((random.generateDouble() - 0.5) * brush->flowOffset());
        hueJitter = (random.generateDouble() - 0.5) * brush->hueOffset() * 0.01;
        satJitter = (random.generateDouble() - 0.5) * brush->satOffset() * 0.01;
        lightJitter = (random.generateDouble() - 0.5) * brush->valueOffset() * 0.01;
    }

    ZDabParameters parameters;
    parameters.size = std::min(brush->brushSize() + sizeJitter, MaxDabSize);
    // Jitter can take a small brush below one pixel, such as size 3 with -4; that dab is left out
    // as a null image.
    if (parameters.size < 1)
        return QImage();
    parameters.angle = brush->angle() + angleJitter;
    parameters.flow = useFlow ? std::clamp(brush->flow() + flowJitter, 1, 100) : 100;
    // The paint colour's own alpha, before flow. The alpha in parameters.colour is scaled by flow:
    // alpha 128 at flow 50 gives 128 here and about 64 there.
    parameters.paintAlpha = paintColour.alpha();
    parameters.coloured = brush->isImageColoured();

    qreal h = 0, s = 0, l = 0, a = 0;
    paintColour.toHsl().getHslF(&h, &s, &l, &a);
    if (hueJitter == 0 && satJitter == 0 && lightJitter == 0) {
        // No colour jitter: keep the colour exact rather than through HSL.
        QColor colour = paintColour.toRgb();
        colour.setAlphaF(std::clamp(a * parameters.flow / 100.0, 0.0, 1.0));
        parameters.colour = colour;
    } else {
        // Shifted parts stop at the ends of their range; hue does not wrap round, so 0.98 plus
        // 0.05 becomes 1.0.
        parameters.colour = QColor::fromHslF(std::clamp(h + hueJitter, 0.0, 1.0),
                                             std::clamp(s + satJitter, 0.0, 1.0),
                                             std::clamp(l + lightJitter, 0.0, 1.0),
                                             std::clamp(a * parameters.flow / 100.0, 0.0, 1.0))
                                .toRgb();
    }
    // Goes through the brush's kept dab: without jitter a stroke in one colour renders once, while
    // jitter that changes a parameter renders anew.
    return brush->dab(parameters);
}
