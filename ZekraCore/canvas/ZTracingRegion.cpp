#include "canvas/ZTracingRegion.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZImageTracing.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZPathShapeSymbol.h"
#include "runtime/ZekraCore.h"
#include "view/ZTool.h"

#include <QBrush>
#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// potrace's default speckle size: regions of up to this many pixels leave no outline.
constexpr int kTurdSize = 2;
// The step of the Up and Down keys on the current channel's tolerance.
constexpr int kToleranceStep = 2;
// The side of the squares drawn on the outline's points in the cut-out mode.
constexpr double kVertexSide = 5.0;

int toleranceOf(const ZCanvasEditor *editor, int channel)
{
    switch (channel) {
    case 0:
        return editor->mattingHueTol();
    case 1:
        return editor->mattingSatTol();
    case 2:
        return editor->mattingValTol();
    case 3:
        return editor->mattingRedTol();
    case 4:
        return editor->mattingGreenTol();
    case 5:
        return editor->mattingBlueTol();
    default:
        return 0;
    }
}

// Through the editor's clamped writes (0..100).
void setToleranceOf(ZCanvasEditor *editor, int channel, int value)
{
    switch (channel) {
    case 0:
        editor->setMattingHueTol(value);
        break;
    case 1:
        editor->setMattingSatTol(value);
        break;
    case 2:
        editor->setMattingValTol(value);
        break;
    case 3:
        editor->setMattingRedTol(value);
        break;
    case 4:
        editor->setMattingGreenTol(value);
        break;
    case 5:
        editor->setMattingBlueTol(value);
        break;
    default:
        break;
    }
}

// path with every element moved by map.
template <typename Map> QPainterPath mappedPath(const QPainterPath &path, Map map)
{
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPointF p = map(QPointF(mapped.elementAt(i)));
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    return mapped;
}

} // namespace

int colourRegionChannelValue(QRgb straight, int channel)
{
    const int r = qRed(straight);
    const int g = qGreen(straight);
    const int b = qBlue(straight);
    switch (channel) {
    case 0:
        // An achromatic colour has no hue (-1): it counts as 0.
        return std::max(0, QColor(r, g, b).hsvHue()) * 255 / 360;
    case 1: {
        const int high = std::max({ r, g, b });
        const int low = std::min({ r, g, b });
        return high == 0 ? 0 : (high - low) * 255 / high;
    }
    case 2:
        return (r + g + b) / 3;
    case 3:
        return r;
    case 4:
        return g;
    case 5:
        return b;
    default:
        return 0;
    }
}

QImage colourRegionMask(const QImage &image, const QPoint &seed, int channel, int tolerance)
{
    if (!image.rect().contains(seed))
        return QImage();
    const QImage raster = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = raster.width();
    const int height = raster.height();
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);

    const auto pixelAt = [&raster](int x, int y) {
        return reinterpret_cast<const QRgb *>(raster.constScanLine(y))[x];
    };
    // From a fully transparent seed the region is the transparent area around it: the plane
    // compared is the inverted alpha, which also masks out fully opaque pixels.
    const bool transparentSeed = qAlpha(pixelAt(seed.x(), seed.y())) == 0;
    const auto valueOf = [transparentSeed, channel](QRgb pixel) {
        return transparentSeed ? 255 - qAlpha(pixel)
                               : colourRegionChannelValue(qUnpremultiply(pixel), channel);
    };
    const auto maskedIn = [transparentSeed](QRgb pixel) {
        return transparentSeed ? qAlpha(pixel) != 255 : qAlpha(pixel) != 0;
    };
    const int seedValue = valueOf(pixelAt(seed.x(), seed.y()));
    const int limit = std::max(0, tolerance);

    std::vector<QPoint> queue;
    queue.push_back(seed);
    mask.scanLine(seed.y())[seed.x()] = 255;
    for (size_t next = 0; next < queue.size(); ++next) {
        const QPoint p = queue[next];
        for (int dy = -1; dy <= 1; ++dy) {
            const int y = p.y() + dy;
            if (y < 0 || y >= height)
                continue;
            uchar *maskLine = mask.scanLine(y);
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x() + dx;
                if (x < 0 || x >= width || maskLine[x])
                    continue;
                const QRgb pixel = pixelAt(x, y);
                if (!maskedIn(pixel) || std::abs(valueOf(pixel) - seedValue) > limit)
                    continue;
                maskLine[x] = 255;
                queue.emplace_back(x, y);
            }
        }
    }
    return mask;
}

QPainterPath traceColourRegion(const QImage &raster, const QPoint &seed, int channel, int tolerance,
                               int tracingTol)
{
    const QImage mask = colourRegionMask(raster, seed, channel, tolerance);
    if (mask.isNull())
        return QPainterPath();
    const int width = mask.width();
    const double alphaMax = std::clamp(tracingTol, 0, 100) / 100.0;
    return traceBitRows(width, mask.height(), kTurdSize, alphaMax,
                        [&mask, width](int y, uchar *bits) {
                            std::memcpy(bits, mask.constScanLine(y), size_t(width));
                        });
}

ZTracingRegion::ZTracingRegion(ZCanvasEditor *editor) : ZAbstractBrush(editor) { }

ZTracingRegion::~ZTracingRegion() = default;

void ZTracingRegion::setSeed(const QMouseEvent *event)
{
    const QPointF position = rasterPosition(event);
    m_seed = QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

void ZTracingRegion::mousePressEvent(QMouseEvent *event, qreal)
{
    ZCanvasEditor *owner = editor();
    // The editor's brush preview presses on a canvas of its own: no region comes of it.
    if (!owner || canvas() != qobject_cast<ZCanvas *>(owner->target()))
        return;
    setSeed(event);
    if (event->button() == Qt::LeftButton)
        m_active = true;
    else if (event->button() == Qt::RightButton)
        m_active = false;
    computeRegion();
}

void ZTracingRegion::mouseMoveEvent(QMouseEvent *event, qreal)
{
    ZCanvasEditor *owner = editor();
    if (!owner || !m_active || !canvas() || canvas() != qobject_cast<ZCanvas *>(owner->target()))
        return;
    setSeed(event);
    computeRegion();
}

void ZTracingRegion::mouseReleaseEvent(QMouseEvent *, qreal)
{
    ZCanvasEditor *owner = editor();
    if (!m_active || !owner)
        return;
    m_active = false;
    switch (owner->mode()) {
    case ZCanvasEditor::MattingPixel:
        paintRegion(true, QColor(Qt::transparent));
        break;
    case ZCanvasEditor::MattingFill:
        paintRegion(false, owner->fillColor());
        break;
    case ZCanvasEditor::MattingShape:
        addShapeSymbol();
        break;
    default:
        break;
    }
    m_region = QPainterPath();
    repaint();
}

void ZTracingRegion::keyPressEvent(QKeyEvent *event)
{
    ZCanvasEditor *owner = editor();
    if (!owner)
        return;
    int step = 0;
    if (event->key() == Qt::Key_Up)
        step = kToleranceStep;
    else if (event->key() == Qt::Key_Down)
        step = -kToleranceStep;
    else
        return;
    const int channel = owner->mattingChanel();
    setToleranceOf(owner, channel, toleranceOf(owner, channel) + step);
    if (m_active)
        computeRegion();
}

void ZTracingRegion::computeRegion()
{
    m_region = QPainterPath();
    ZCanvasEditor *owner = editor();
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (m_active && raster && raster->rect().contains(m_seed)) {
        const int channel = owner->mattingChanel();
        m_region = traceColourRegion(*raster, m_seed, channel, toleranceOf(owner, channel),
                                     owner->tracingTol());
    }
    repaint();
}

void ZTracingRegion::paintRegion(bool clear, const QColor &colour)
{
    ZCanvasEditor *owner = editor();
    QImage *raster = owner ? owner->raster() : nullptr;
    if (!raster || m_region.isEmpty())
        return;
    // The painter fills whole pixels whose centres lie inside: the aligned bounds hold them.
    const QRect bounds = m_region.boundingRect().toAlignedRect() & raster->rect();
    if (bounds.isEmpty())
        return;
    aboutToPaint(bounds, *raster);
    {
        QPainter painter(raster);
        if (clear) {
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(m_region, Qt::black);
        } else {
            painter.fillPath(m_region, QBrush(colour, Qt::SolidPattern));
        }
    }
    growDirty(bounds);
}

void ZTracingRegion::addShapeSymbol()
{
    ZCanvasEditor *owner = editor();
    ZCanvas *c = canvas();
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (!c || !raster || m_region.isEmpty() || !raster->rect().contains(m_seed) || !zekraValid())
        return;
    ZPage *page = designer().designPage();
    if (!page)
        return;
    const QColor fill = QColor::fromRgba(qUnpremultiply(raster->pixel(m_seed)));
    const QPointF corner = c->bbxOnSelf().topLeft();
    const QPainterPath outline = mappedPath(
        m_region, [c, page, corner](const QPointF &p) { return c->mapToItem(page, p + corner); });

    ZSymbol *symbol = makePathShapeSymbol(outline, fill);
    if (!symbol)
        return;
    history().addSymbol(page, symbol);
    selector().setIsUsing(true);
    designer().select(symbol, true);
}

void ZTracingRegion::repaint()
{
    if (ZCanvasEditor *owner = editor())
        owner->update();
}

void ZTracingRegion::paint(QPainter *painter)
{
    ZCanvasEditor *owner = editor();
    ZCanvas *c = canvas();
    if (!owner || !c || m_region.isEmpty())
        return;
    const QPointF corner = c->bbxOnSelf().topLeft();
    const QPainterPath shown = mappedPath(
        m_region, [owner, corner](const QPointF &p) { return owner->mapFromCanvas(p + corner); });
    painter->setBrush(Qt::NoBrush);
    if (owner->mode() == ZCanvasEditor::MattingShape) {
        painter->setPen(QPen(Qt::black));
        painter->drawPath(shown);
        // A square on every point of the outline but the first control point of each curve.
        for (int i = 0; i < shown.elementCount(); ++i) {
            const QPainterPath::Element element = shown.elementAt(i);
            if (element.isCurveTo())
                continue;
            painter->fillRect(QRectF(element.x - kVertexSide / 2, element.y - kVertexSide / 2,
                                     kVertexSide, kVertexSide),
                              Qt::black);
        }
        return;
    }
    QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    white.setCosmetic(true);
    QPen ants(Qt::black, 0);
    ants.setCosmetic(true);
    ants.setDashPattern({ 6, 6 });
    painter->setPen(white);
    painter->drawPath(shown);
    painter->setPen(ants);
    painter->drawPath(shown);
}

#include "moc_ZTracingRegion.cpp"
