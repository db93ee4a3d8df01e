#include "canvas/ZCanvasEditor.h"

#include "canvas/ZLargeBytes.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZDabImage.h"
#include "canvas/ZEraserBrush.h"
#include "canvas/ZModifyCanvasRasterCommand.h"
#include "canvas/ZNormalBrush.h"
#include "canvas/ZPixelSelection.h"
#include "canvas/ZRasterStroke.h"
#include "canvas/ZSelectRegion.h"
#include "canvas/ZSmearBrush.h"
#include "canvas/ZSpongeBrush.h"
#include "canvas/ZTracingRegion.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {
QPointer<ZCanvasEditor> s_instance;
int s_controlSize = 0;

// The index in the brush list of the brush each mode paints with; -1 for none.
int brushIndexForMode(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Normal:
        return 0;
    case ZCanvasEditor::Eraser:
        return 1;
    case ZCanvasEditor::Smear:
        return 2;
    case ZCanvasEditor::Select:
        return 4;
    case ZCanvasEditor::MattingPixel:
    case ZCanvasEditor::MattingShape:
    case ZCanvasEditor::MattingFill:
        return 5;
    default:
        return -1;
    }
}

// The page-view cursor of a mode; CT_COUNT for a mode that keeps the cursor.
ZExplorer::ZCursorType cursorForMode(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Normal:
    case ZCanvasEditor::Eraser:
    case ZCanvasEditor::Smear:
        return ZExplorer::CT_DOT;
    case ZCanvasEditor::Select:
        return ZExplorer::CT_NORMAL;
    case ZCanvasEditor::MattingPixel:
        return ZExplorer::CT_MATTINGPIXEL;
    case ZCanvasEditor::MattingShape:
        return ZExplorer::CT_MATTINGSHAPE;
    case ZCanvasEditor::MattingFill:
        return ZExplorer::CT_MATTINGFILL;
    default:
        return ZExplorer::CT_COUNT;
    }
}

QString strokeText(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Eraser:
        return QStringLiteral("erase canvas");
    case ZCanvasEditor::Smear:
        return QStringLiteral("smear canvas");
    default:
        return QStringLiteral("paint canvas");
    }
}

// The raster size of a box: each side rounded up, at least 1.
QSize rasterSizeOf(const QRectF &box)
{
    return QSize(std::max(1, int(std::ceil(box.width()))),
                 std::max(1, int(std::ceil(box.height()))));
}

QImage transparentRaster(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

ZCanvasEditor::ZCanvasEditor(QQuickItem *parent) : ZEditor(QStringLiteral("Canvas Editor"), parent)
{
    setUsePaintedCanvas(true);
    connect(this, &ZEditor::targetChanged, this, &ZCanvasEditor::onTargetChanged);
    connect(&m_regionWatcher, &QFutureWatcher<QPainterPath>::finished, this,
            &ZCanvasEditor::onFutureFinished);
    connect(&m_outlineWatcher, &QFutureWatcher<DrawnOutline>::finished, this,
            &ZCanvasEditor::onOutlineDrawn);
    connect(this, &ZTool::deleteContent, this, &ZCanvasEditor::onDeleteContent);
    m_timer.setInterval(CrawlInterval);
    connect(&m_timer, &QTimer::timeout, this, &ZCanvasEditor::onTimer);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);

    m_brushes.append(new ZNormalBrush(this));
    m_brushes.append(new ZEraserBrush(this));
    m_brushes.append(new ZSmearBrush(this));
    m_brushes.append(new ZSpongeBrush(this, true));
    m_brushes.append(new ZSelectRegion(this));
    m_brushes.append(new ZTracingRegion(this));
    for (ZAbstractBrush *brush : qAsConst(m_brushes))
        connect(brush, &ZAbstractBrush::penChanged, this, &ZCanvasEditor::onBrushPenChanged);
    m_brush = m_brushes.first();
    m_brushOutline = m_brush->outline();
    m_brushImageColoured = m_brush->isImageColoured();
    m_shown = currentPen();
    s_instance = this;
}

ZCanvasEditor::~ZCanvasEditor()
{
    if (s_instance == this)
        s_instance = nullptr;
    // A change still waiting for its region is made and kept as its step.
    settleBrushes();
    closeStroke();
    m_timer.stop();
    disconnect(m_bbxConnection);
    m_regionWatcher.disconnect(this);
    m_regionWatcher.waitForFinished();
    m_outlineWatcher.disconnect(this);
    m_previewCanvas.clear();
    m_brush = nullptr;
    const QList<ZAbstractBrush *> brushes = m_brushes;
    m_brushes.clear();
    qDeleteAll(brushes);
}

ZCanvasEditor *ZCanvasEditor::instance()
{
    return s_instance;
}

int ZCanvasEditor::controlSize()
{
    return s_controlSize;
}

QObject *ZCanvasEditor::brushObject() const
{
    return m_brush;
}

// --- What the brushes work on ---

ZCanvas *ZCanvasEditor::canvas() const
{
    if (m_previewCanvas)
        return m_previewCanvas;
    return qobject_cast<ZCanvas *>(target());
}

QImage *ZCanvasEditor::raster() const
{
    ZCanvas *c = canvas();
    return c && c->isRasterLoaded() ? &c->raster() : nullptr;
}

QPointF ZCanvasEditor::mapToCanvas(const QPointF &point) const
{
    ZCanvas *c = canvas();
    // The preview canvas lies in no scene: editor positions are its own.
    if (!c || c == m_previewCanvas)
        return point;
    return mapToItem(c, point);
}

QPointF ZCanvasEditor::mapToCanvasLocal(const QPointF &point) const
{
    ZCanvas *c = canvas();
    const QPointF mapped = mapToCanvas(point);
    return c ? mapped - c->bbxOnSelf().topLeft() : mapped;
}

QPointF ZCanvasEditor::mapFromCanvas(const QPointF &point) const
{
    ZCanvas *c = canvas();
    if (!c || c == m_previewCanvas)
        return point;
    return mapFromItem(c, point);
}

void ZCanvasEditor::aboutToPaint(const QRect &rect)
{
    ZCanvas *c = canvas();
    if (!c || c == m_previewCanvas || !c->isRasterLoaded() || !zekraValid())
        return;
    const QRect inside = rect & c->raster().rect();
    if (inside.isEmpty())
        return;
    if (!m_stroke)
        m_stroke = std::make_unique<ZRasterStroke>(c, strokeText(m_mode));
    m_stroke->aboutToChange(inside);
}

void ZCanvasEditor::applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches)
{
    ZCanvas *c = canvas();
    if (!c || !c->isRasterLoaded() || patches.isEmpty())
        return;
    if (c != m_previewCanvas && zekraValid()) {
        if (!m_stroke)
            m_stroke = std::make_unique<ZRasterStroke>(c, strokeText(m_mode));
        m_stroke->applyPatches(patches);
    } else {
        ZRasterStroke::writePatches(c->raster(), patches);
    }
    for (const ZModifyCanvasRasterCommand::Patch &patch : patches)
        growDirty(patch.rect & c->raster().rect());
}

ZModifyCanvasRasterCommand *ZCanvasEditor::takeStroke()
{
    m_stroking = false;
    if (!m_stroke)
        return nullptr;
    std::unique_ptr<ZRasterStroke> stroke = std::move(m_stroke);
    return stroke->take();
}

QString ZCanvasEditor::stepText() const
{
    return strokeText(m_mode);
}

void ZCanvasEditor::settleBrushes()
{
    if (m_previewCanvas)
        return;
    for (ZAbstractBrush *brush : qAsConst(m_brushes))
        brush->settle();
}

void ZCanvasEditor::closeStroke()
{
    m_stroking = false;
    if (!m_stroke)
        return;
    // Reset first: finishing pushes a step, and a slot reacting to it must find no stroke.
    std::unique_ptr<ZRasterStroke> stroke = std::move(m_stroke);
    stroke->finish();
}

void ZCanvasEditor::growDirty(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    m_dirty = m_dirty.isNull() ? rect : m_dirty.united(rect);
}

void ZCanvasEditor::flushDirty()
{
    if (m_dirty.isNull())
        return;
    const QRect dirty = m_dirty;
    m_dirty = QRect();
    ZCanvas *c = canvas();
    if (c && c->isRasterLoaded())
        c->rasterChanged(dirty & c->raster().rect());
}

bool ZCanvasEditor::canEdit(int x, int y) const
{
    ZCanvas *c = canvas();
    if (!c)
        return false;
    const QPointF point = mapToCanvas(QPointF(x, y));
    return c->bbxOnSelf().contains(point) && (!hasSelection() || selectionContains(point));
}

void ZCanvasEditor::setBrushOutline(const QPainterPath &outline)
{
    m_brushOutline = outline;
    if (paintsWithBrushOutline())
        update();
}

QImage ZCanvasEditor::makeDabImage(bool useFlow, bool jitter)
{
    return m_brush ? ::makeDabImage(m_brush, m_color, useFlow, jitter) : QImage();
}

// --- Selection ---

QPainterPath ZCanvasEditor::selection() const
{
    if (m_pixelSelection && !m_selectionTraced) {
        m_selection = m_pixelSelection->region(m_pixelOrigin);
        m_selectionTraced = true;
    }
    return m_selection;
}

QRectF ZCanvasEditor::selectionBounds() const
{
    if (m_pixelSelection) {
        // The bounds of the region: the pixels' squares grown by 0.1.
        return QRectF(m_pixelSelection->box())
            .translated(m_pixelOrigin)
            .adjusted(-0.1, -0.1, 0.1, 0.1);
    }
    return m_selection.boundingRect();
}

bool ZCanvasEditor::selectionContains(const QPointF &point) const
{
    if (m_pixelSelection) {
        const QPointF local = point - m_pixelOrigin;
        return m_pixelSelection->contains(
            QPoint(int(std::floor(local.x())), int(std::floor(local.y()))));
    }
    return m_selection.contains(point);
}

void ZCanvasEditor::setPixelSelection(std::shared_ptr<const ZPixelSelection> selection,
                                      const QPointF &origin)
{
    if (!selection || selection->isEmpty()) {
        setSelection(QPainterPath(), false);
        return;
    }
    m_selection = QPainterPath();
    m_selectionTraced = false;
    m_pixelSelection = std::move(selection);
    m_pixelOrigin = origin;
    // A region still being computed belongs to an outline that is no longer the selection.
    m_awaitingRegion = false;
    wakeCrawl();
    update();
}

void ZCanvasEditor::setSelection(const QPainterPath &path, bool computeRegion)
{
    m_selection = path;
    m_pixelSelection.reset();
    m_selectionTraced = false;
    // A region still being computed belongs to an outline that is no longer the selection.
    m_awaitingRegion = false;
    ZCanvas *c = canvas();
    if (c && computeRegion) {
        const QSize size = c->isRasterLoaded() ? c->raster().size() : rasterSizeOf(c->bbxOnSelf());
        m_awaitingRegion = true;
        m_regionWatcher.setFuture(
            QtConcurrent::run(pathToPixelRegion, path, size.width(), size.height()));
    }
    if (m_selection.isEmpty())
        m_timer.stop();
    else
        wakeCrawl();
    update();
}

QPoint ZCanvasEditor::moveSelection(const QPoint &offset)
{
    ZCanvas *c = canvas();
    if (!c || !hasSelection() || offset.isNull())
        return QPoint();
    // The pixel-aligned region reaches 0.1 beyond its pixels: half a pixel of slack.
    const QRectF box = c->bbxOnSelf().adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF bounds = selectionBounds();
    // The whole offsets along one axis that keep the selection inside [low, high], widened
    // to 0 so a selection already reaching out may stay or move back in.
    const auto clampAxis = [](int d, double low, double high, double from, double to) {
        const int least = std::min(0, int(std::ceil(low - from)));
        const int most = std::max(0, int(std::floor(high - to)));
        return std::clamp(d, least, most);
    };
    const QPoint applied(
        clampAxis(offset.x(), box.left(), box.right(), bounds.left(), bounds.right()),
        clampAxis(offset.y(), box.top(), box.bottom(), bounds.top(), bounds.bottom()));
    if (applied.isNull())
        return applied;
    if (m_pixelSelection) {
        // The pixels stay as they are; only where they lie moves.
        m_pixelOrigin += applied;
        if (m_selectionTraced)
            m_selection.translate(applied);
        wakeCrawl();
        update();
    } else {
        setSelection(m_selection.translated(applied), false);
    }
    return applied;
}

QRect ZCanvasEditor::selectionStrip() const
{
    if (!hasSelection() || !canvas())
        return QRect();
    const QRectF bounds = selectionBounds();
    const QPolygonF corners({ mapFromCanvas(bounds.topLeft()), mapFromCanvas(bounds.topRight()),
                              mapFromCanvas(bounds.bottomRight()),
                              mapFromCanvas(bounds.bottomLeft()) });
    // The outline is one cosmetic pixel wide; the margin covers its antialiased edge.
    return corners.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
}

void ZCanvasEditor::setRubberBand(const QPainterPath &path)
{
    m_rubberBand = path;
    update();
}

bool ZCanvasEditor::isRegionTaskRunning() const
{
    return m_regionWatcher.isRunning();
}

void ZCanvasEditor::onFutureFinished()
{
    if (!m_awaitingRegion)
        return;
    m_awaitingRegion = false;
    const QFuture<QPainterPath> future = m_regionWatcher.future();
    if (future.isCanceled() || future.resultCount() < 1)
        return;
    m_selection = future.result();
    m_pixelSelection.reset();
    update();
}

bool ZCanvasEditor::mayCrawl() const
{
    if (!hasSelection())
        return false;
    const QQuickWindow *w = window();
    return !w || w->isActive();
}

void ZCanvasEditor::wakeCrawl()
{
    m_sinceInput.start();
    if (mayCrawl() && !m_timer.isActive())
        m_timer.start();
}

void ZCanvasEditor::onTimer()
{
    // An idle editor costs no frames: with no input for a while, or in a window that is not
    // active, the outline holds still as last drawn.
    if (!mayCrawl() || !m_sinceInput.isValid() || m_sinceInput.elapsed() >= CrawlHold) {
        m_timer.stop();
        return;
    }
    // Only the outline crawls: the rest of the overlay and its texture stay as they are.
    const QRect strip = selectionStrip();
    if (!strip.isEmpty())
        update(strip);
}

void ZCanvasEditor::update(const QRect &rect)
{
    // The painted item unites every rect asked for before the next frame, and a null rect
    // counts only when it comes alone: a rect after it would shrink the whole repaint and
    // leave what the whole one was for (an abandoned edge, say) on screen. So while a whole
    // repaint is pending, a rect asks for the whole again.
    if (rect.isNull() || m_wholeUpdatePending) {
        m_wholeUpdatePending = true;
        ZEditor::update(QRect());
        return;
    }
    ZEditor::update(rect);
}

void ZCanvasEditor::onDeleteContent()
{
    if (!m_brush)
        return;
    settleBrushes();
    m_brush->onDeleteSelection();
    flushDirty();
    closeStroke();
}

bool ZCanvasEditor::enableDelete() const
{
    return hasSelection();
}

// --- Properties ---

void ZCanvasEditor::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

QUrl ZCanvasEditor::source() const
{
    return m_brush ? m_brush->source() : QUrl();
}

void ZCanvasEditor::setSource(const QUrl &source)
{
    if (m_brush && source != m_brush->source())
        m_brush->setSource(source);
}

double ZCanvasEditor::span() const
{
    return m_brush ? m_brush->span() : 0;
}

void ZCanvasEditor::setSpan(double span)
{
    if (m_brush && span != m_brush->span())
        m_brush->setSpan(span);
}

int ZCanvasEditor::brushSize() const
{
    return m_brush ? m_brush->brushSize() : 0;
}

void ZCanvasEditor::setBrushSize(int size)
{
    if (m_brush)
        m_brush->setBrushSize(std::clamp(size, 1, 200));
}

int ZCanvasEditor::flow() const
{
    return m_brush ? m_brush->flow() : 0;
}

void ZCanvasEditor::setFlow(int flow)
{
    if (m_brush)
        m_brush->setFlow(std::clamp(flow, 1, 100));
}

int ZCanvasEditor::angle() const
{
    return m_brush ? m_brush->angle() : 0;
}

void ZCanvasEditor::setAngle(int angle)
{
    if (m_brush)
        m_brush->setAngle(angle);
}

int ZCanvasEditor::sizeOffset() const
{
    return m_brush ? m_brush->sizeOffset() : 0;
}

void ZCanvasEditor::setSizeOffset(int value)
{
    if (m_brush)
        m_brush->setSizeOffset(value);
}

int ZCanvasEditor::angleOffset() const
{
    return m_brush ? m_brush->angleOffset() : 0;
}

void ZCanvasEditor::setAngleOffset(int value)
{
    if (m_brush)
        m_brush->setAngleOffset(value);
}

int ZCanvasEditor::flowOffset() const
{
    return m_brush ? m_brush->flowOffset() : 0;
}

void ZCanvasEditor::setFlowOffset(int value)
{
    if (m_brush)
        m_brush->setFlowOffset(value);
}

int ZCanvasEditor::posOffset() const
{
    return m_brush ? m_brush->posOffset() : 0;
}

void ZCanvasEditor::setPosOffset(int value)
{
    if (m_brush)
        m_brush->setPosOffset(std::clamp(value, 0, 1000));
}

int ZCanvasEditor::hueOffset() const
{
    return m_brush ? m_brush->hueOffset() : 0;
}

void ZCanvasEditor::setHueOffset(int value)
{
    if (m_brush)
        m_brush->setHueOffset(std::clamp(value, 0, 100));
}

int ZCanvasEditor::satOffset() const
{
    return m_brush ? m_brush->satOffset() : 0;
}

void ZCanvasEditor::setSatOffset(int value)
{
    if (m_brush)
        m_brush->setSatOffset(std::clamp(value, 0, 100));
}

int ZCanvasEditor::valueOffset() const
{
    return m_brush ? m_brush->valueOffset() : 0;
}

void ZCanvasEditor::setValueOffset(int value)
{
    if (m_brush)
        m_brush->setValueOffset(std::clamp(value, 0, 100));
}

ZCanvasEditor::ShownPen ZCanvasEditor::currentPen() const
{
    ShownPen pen;
    pen.source = source();
    pen.span = span();
    pen.brushSize = brushSize();
    pen.flow = flow();
    pen.angle = angle();
    pen.sizeOffset = sizeOffset();
    pen.angleOffset = angleOffset();
    pen.flowOffset = flowOffset();
    pen.posOffset = posOffset();
    pen.hueOffset = hueOffset();
    pen.satOffset = satOffset();
    pen.valueOffset = valueOffset();
    return pen;
}

void ZCanvasEditor::onBrushPenChanged()
{
    if (sender() != m_brush)
        return;
    const ShownPen old = m_shown;
    const ShownPen now = currentPen();
    m_shown = now;
    if (old.source != now.source)
        emit sourceChanged();
    if (old.span != now.span)
        emit spanChanged();
    if (old.brushSize != now.brushSize)
        emit brushSizeChanged();
    if (old.flow != now.flow)
        emit flowChanged();
    if (old.angle != now.angle)
        emit angleChanged();
    if (old.sizeOffset != now.sizeOffset)
        emit sizeOffsetChanged();
    if (old.angleOffset != now.angleOffset)
        emit angleOffsetChanged();
    if (old.posOffset != now.posOffset)
        emit posOffsetChanged();
    if (old.flowOffset != now.flowOffset)
        emit flowOffsetChanged();
    if (old.hueOffset != now.hueOffset)
        emit hueOffsetChanged();
    if (old.satOffset != now.satOffset)
        emit satOffsetChanged();
    if (old.valueOffset != now.valueOffset)
        emit valueOffsetChanged();
    if (old.brushSize != now.brushSize || old.angle != now.angle || old.source != now.source)
        update();
}

void ZCanvasEditor::setClamped(int &member, int value, int low, int high,
                               void (ZCanvasEditor::*signal)())
{
    value = std::clamp(value, low, high);
    if (value == member)
        return;
    member = value;
    emit(this->*signal)();
}

void ZCanvasEditor::setMattingChanel(int value)
{
    setClamped(m_mattingChanel, value, 0, 5, &ZCanvasEditor::mattingChanelChanged);
}

void ZCanvasEditor::setMattingHueTol(int value)
{
    setClamped(m_mattingHueTol, value, 0, 100, &ZCanvasEditor::mattingHueTolChanged);
}

void ZCanvasEditor::setMattingSatTol(int value)
{
    setClamped(m_mattingSatTol, value, 0, 100, &ZCanvasEditor::mattingSatTolChanged);
}

void ZCanvasEditor::setMattingValTol(int value)
{
    setClamped(m_mattingValTol, value, 0, 100, &ZCanvasEditor::mattingValTolChanged);
}

void ZCanvasEditor::setMattingRedTol(int value)
{
    setClamped(m_mattingRedTol, value, 0, 100, &ZCanvasEditor::mattingRedTolChanged);
}

void ZCanvasEditor::setMattingGreenTol(int value)
{
    setClamped(m_mattingGreenTol, value, 0, 100, &ZCanvasEditor::mattingGreenTolChanged);
}

void ZCanvasEditor::setMattingBlueTol(int value)
{
    setClamped(m_mattingBlueTol, value, 0, 100, &ZCanvasEditor::mattingBlueTolChanged);
}

void ZCanvasEditor::setTracingTol(int value)
{
    setClamped(m_tracingTol, value, 0, 100, &ZCanvasEditor::tracingTolChanged);
}

void ZCanvasEditor::setFillColor(const QColor &color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    emit fillColorChanged();
}

void ZCanvasEditor::setOperatorMode(OperatorMode mode)
{
    if (mode == m_operatorMode)
        return;
    m_operatorMode = mode;
    emit operatorModeChanged();
}

void ZCanvasEditor::setDrawToolMode(DrawToolMode mode)
{
    m_drawToolMode = mode;
    emit drawToolChanged();
    showToolHint();
}

QString ZCanvasEditor::toolHint() const
{
    if (m_mode != Select)
        return QString();
    const QString modifiers = QStringLiteral("（Shift 添加，Alt 减去，Ctrl+拖动 移动选区）");
    switch (m_drawToolMode) {
    case Rectangle:
        return QStringLiteral("拖动绘制矩形选区") + modifiers;
    case Ellipse:
        return QStringLiteral("拖动绘制椭圆选区") + modifiers;
    case Polygon:
        return QStringLiteral("单击添加多边形的顶点，双击闭合") + modifiers;
    case Bezier:
        return QStringLiteral("单击或拖动添加锚点，回到起点闭合") + modifiers;
    case Magic:
        return QStringLiteral("单击选取颜色相近的区域") + modifiers;
    case Lasso:
        return QStringLiteral("单击添加顶点，双击闭合，Esc 取消");
    }
    return QString();
}

void ZCanvasEditor::showToolHint()
{
    if (m_mobile || !zekraValid() || !g_logger)
        return;
    const QString hint = isUsing() ? toolHint() : QString();
    if (!hint.isEmpty()) {
        g_logger->showInfo(hint);
        m_hintShown = true;
    } else if (m_hintShown) {
        g_logger->showInfo(QString());
        m_hintShown = false;
    }
}

void ZCanvasEditor::dropSelection()
{
    for (ZAbstractBrush *brush : qAsConst(m_brushes)) {
        if (auto *region = qobject_cast<ZSelectRegion *>(brush))
            region->dropGesture();
    }
    if (!m_rubberBand.isEmpty())
        setRubberBand(QPainterPath());
    if (hasSelection())
        setSelection(QPainterPath(), false);
}

bool ZCanvasEditor::paintsWithBrushOutline() const
{
    return m_mode == Normal || m_mode == Eraser || m_mode == Smear;
}

void ZCanvasEditor::setMode(int mode)
{
    if (mode == m_mode || m_brushes.isEmpty())
        return;
    // A stroke belongs to the brush that painted it.
    closeStroke();
    m_mode = mode;
    const int index = brushIndexForMode(mode);
    m_brush = index >= 0 ? m_brushes.at(index) : nullptr;
    updateRegionHeap();
    const ZExplorer::ZCursorType cursor = cursorForMode(mode);
    if (cursor != ZExplorer::CT_COUNT && isUsing() && zekraValid())
        explorer()->setCursor(cursor, 0.0);
    if (mode == Select) {
        if (ZCanvas *c = canvas())
            c->canvas()->setAntialiasing(false);
    }
    if (paintsWithBrushOutline()) {
        m_brushOutline = m_brush->outline();
        m_brushImageColoured = m_brush->isImageColoured();
        update();
    }
    m_shown = currentPen();
    emit sourceChanged();
    emit colorChanged();
    emit spanChanged();
    emit brushSizeChanged();
    emit flowChanged();
    emit angleChanged();
    emit sizeOffsetChanged();
    emit angleOffsetChanged();
    emit posOffsetChanged();
    emit flowOffsetChanged();
    emit hueOffsetChanged();
    emit satOffsetChanged();
    emit valueOffsetChanged();
    emit modeChanged();
    showToolHint();
}

// --- Input ---

bool ZCanvasEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool modifierOnly = key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
            key->key() == Qt::Key_Meta || key->key() == Qt::Key_Shift ||
            key->key() == Qt::Key_AltGr;
        if (!modifierOnly &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            settleBrushes();
            flushDirty();
            closeStroke();
        }
    }
    return ZEditor::event(event);
}

void ZCanvasEditor::mousePressEvent(QMouseEvent *event)
{
    wakeCrawl();
    ZCanvas *c = canvas();
    if (!c) {
        event->ignore();
        return;
    }
    event->accept();
    // A release still waiting for its region is carried out first: what this press paints
    // comes after it, on the raster and in the history.
    settleBrushes();
    // A press without a release in between ends the earlier stroke as its own step.
    closeStroke();
    const QPointF mapped = mapToCanvas(event->localPos());
    m_activeHandle = -1;
    m_pressPosition = event->localPos();
    m_previousPoint = mapped - c->bbxOnSelf().topLeft();
    if (c->bbxOnSelf().contains(mapped)) {
        if (m_activeHandle < 0 && m_brush) {
            m_stroking = true;
            m_brush->mousePressEvent(event, 1.0);
            flushDirty();
        }
    } else if (!m_mobile && c != m_previewCanvas && zekraValid()) {
        selector().setIsUsing(true);
    }
}

void ZCanvasEditor::mouseMoveEvent(QMouseEvent *event)
{
    wakeCrawl();
    m_stroking = false;
    if (canvas()) {
        if (m_activeHandle < 0 && m_brush) {
            m_stroking = true;
            m_brush->mouseMoveEvent(event, 1.0);
            flushDirty();
        }
        // After the brush: it reads the position before the move.
        m_previousPoint = mapToCanvasLocal(event->localPos());
    }
    m_hoverPosition = event->localPos();
    m_hovering = true;
    if (paintsWithBrushOutline())
        update();
}

void ZCanvasEditor::mouseReleaseEvent(QMouseEvent *event)
{
    wakeCrawl();
    if (m_brush) {
        m_brush->mouseReleaseEvent(event, 1.0);
        flushDirty();
    }
    closeStroke();
}

void ZCanvasEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    wakeCrawl();
    if (m_brush) {
        m_brush->mouseDoubleClickEvent(event);
        flushDirty();
    }
}

void ZCanvasEditor::mouseUngrabEvent()
{
    // The stroke ends without a release (another item took the mouse): what it painted stays
    // one step.
    flushDirty();
    closeStroke();
}

void ZCanvasEditor::hoverMoveEvent(QHoverEvent *event)
{
    // The window repeats a hover at the pointer's place after frames that moved items; only
    // a pointer that moved is input.
    if (!m_hovering || event->posF() != m_hoverPosition)
        wakeCrawl();
    if (canvas() && m_activeHandle < 0 && m_brush) {
        m_brush->hoverMoveEvent(event);
        flushDirty();
    }
    m_hoverPosition = event->posF();
    m_hovering = true;
    if (paintsWithBrushOutline())
        update();
}

void ZCanvasEditor::keyPressEvent(QKeyEvent *event)
{
    wakeCrawl();
    // Space pans the page view; shortcuts with Ctrl, Alt or Meta belong to the interface.
    if (event->key() == Qt::Key_Space ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_brush && canvas()) {
        settleBrushes();
        m_brush->keyPressEvent(event);
        flushDirty();
        closeStroke();
    }
}

void ZCanvasEditor::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (m_brush && canvas())
        m_brush->keyReleaseEvent(event);
}

void ZCanvasEditor::touchEvent(QTouchEvent *event)
{
    event->accept();
}

void ZCanvasEditor::mobileMousePressEvent(int x, int y)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&event);
}

void ZCanvasEditor::mobileMouseMoveEvent(int x, int y)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mouseMoveEvent(&event);
}

void ZCanvasEditor::mobileMouseReleaseEvent(int x, int y)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mouseReleaseEvent(&event);
}

// --- Operations ---

void ZCanvasEditor::setIsMobileVersion(int ctrlSize)
{
    setUsePaintedCanvas(false);
    // The overlay is gone; the editor still takes the input the mobile view forwards.
    setAcceptedMouseButtons(Qt::AllButtons);
    m_mobile = true;
    s_controlSize = ctrlSize;
}

template <typename Change> void ZCanvasEditor::recordWholeRaster(const QString &text, Change change)
{
    ZCanvas *c = canvas();
    settleBrushes();
    closeStroke();
    if (c == m_previewCanvas || !zekraValid()) {
        change();
        return;
    }
    ZRasterStroke step(c, text);
    step.aboutToChange(c->raster().rect());
    change();
    step.finish();
}

void ZCanvasEditor::replaceRaster(const QString &text, const QImage &image)
{
    ZCanvas *c = canvas();
    if (!c || image.isNull() || !ZCanvas::fitsRasterLimits(image.size()))
        return;
    settleBrushes();
    closeStroke();
    QImage next = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A conversion to the same format shares the data: the raster gets its own.
    if (next.constBits() == image.constBits())
        next = image.copy();
    // Outside the editor the raster is read for the change and written and released after.
    const bool wasLoaded = c->isRasterLoaded();
    if (!wasLoaded)
        c->loadRaster();

    if (c->isRasterLoaded() && c->raster().size() == next.size()) {
        recordWholeRaster(text, [c, &next] { c->raster() = next; });
        growDirty(next.rect());
        flushDirty();
    } else {
        // Another size: the step holds both rasters whole, and its undo and redo put the
        // size back with the pixels.
        const QImage before = c->isRasterLoaded() ? c->raster().copy() : QImage();
        c->setImage(next);
        const bool recorded = c != m_previewCanvas && zekraValid();
        if (recorded && !before.isNull())
            history().push(new ZModifyCanvasRasterCommand(c, text, before, next));
    }
    if (!wasLoaded && c->isRasterLoaded() && !(zekraValid() && isUsing()))
        c->releaseRaster();
}

bool ZCanvasEditor::undo()
{
    ZCanvas *c = canvas();
    if (!c || m_undoSnapshot.isNull() || m_undoSnapshot.width() == 0 ||
        m_undoSnapshot.height() == 0)
        return false;
    replaceRaster(QStringLiteral("undo canvas"), m_undoSnapshot);
    return true;
}

void ZCanvasEditor::setUndoPoint()
{
    ZCanvas *c = canvas();
    if (c)
        m_undoSnapshot = c->image().copy();
}

void ZCanvasEditor::clearByColor(const QColor &color)
{
    ZCanvas *c = canvas();
    if (!c || !c->isRasterLoaded())
        return;
    recordWholeRaster(QStringLiteral("clear canvas"), [c, &color] { c->raster().fill(color); });
    growDirty(c->raster().rect());
    flushDirty();
}

void ZCanvasEditor::load(const QUrl &url)
{
    ZCanvas *c = canvas();
    if (!c)
        return;
    const QImage image(url.toLocalFile());
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    replaceRaster(QStringLiteral("load canvas"), image);
}

bool ZCanvasEditor::save(const QUrl &url)
{
    ZCanvas *c = canvas();
    if (!c || !url.isLocalFile())
        return false;
    const QImage image = c->isRasterLoaded() ? c->raster() : QImage(c->url().toLocalFile());
    return !image.isNull() && image.copy().save(url.toLocalFile(), "PNG");
}

void ZCanvasEditor::resizeCanvas(const QRect &) { }

QImage ZCanvasEditor::brushPreview()
{
    const QImage blank = transparentRaster(QSize(PreviewWidth, PreviewHeight));
    if (!m_brush)
        return blank;
    settleBrushes();
    closeStroke();

    auto *preview = new ZCanvas(nullptr);
    preview->raster() = blank;
    preview->setBbxOnSelf(QRectF(0, 0, PreviewWidth, PreviewHeight));
    // The box change may have released the raster (the editor need not be in use).
    if (!preview->isRasterLoaded() || preview->raster().size() != blank.size())
        preview->raster() = blank;
    m_previewCanvas = preview;

    const QColor colour = m_color;
    const QPointF previousPoint = m_previousPoint;
    const QPointF hoverPosition = m_hoverPosition;
    const QRect dirty = m_dirty;
    m_dirty = QRect();
    m_color = QColor(0, 0, 0, 255);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 35), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 35), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&move);

    QImage result = preview->isRasterLoaded() ? preview->raster().copy() : blank;
    m_previewCanvas.clear();
    delete preview;
    m_stroking = false;
    m_dirty = dirty;
    m_previousPoint = previousPoint;
    m_hoverPosition = hoverPosition;
    m_color = colour;
    return result;
}

// --- Binding and lifecycle ---

void ZCanvasEditor::ensureCanvasFile(ZCanvas *c)
{
    if (c->url().isLocalFile())
        return;
    if (!c->isRasterLoaded()) {
        if (!ZCanvas::fitsRasterLimits(c->bbxOnSelf().size()))
            return;
        c->raster() = transparentRaster(rasterSizeOf(c->bbxOnSelf()));
        c->rasterChanged();
    }
    if (c->writeRaster() && !isUsing())
        c->releaseRaster();
}

void ZCanvasEditor::updateRegionHeap()
{
    for (ZAbstractBrush *brush : qAsConst(m_brushes)) {
        if (auto *region = qobject_cast<ZTracingRegion *>(brush))
            region->setHeapKept(brush == m_brush && canvas());
    }
}

void ZCanvasEditor::onTargetChanged()
{
    // A release still waiting for its region belongs to the canvas left: its region is
    // dropped now, and its step with it, rather than arriving on the new canvas.
    settleBrushes();
    closeStroke();
    disconnect(m_bbxConnection);
    m_bbxConnection = QMetaObject::Connection();
    ZCanvas *old = m_boundCanvas;
    ZCanvas *c = qobject_cast<ZCanvas *>(target());
    m_boundCanvas = c;
    if (old != c)
        dropSelection();
    // A canvas left while installed keeps its pixels: written, then released.
    if (old && old != c && old->isRasterLoaded() && isUsing()) {
        if (old->writeRaster())
            old->releaseRaster();
    }
    if (c) {
        ensureCanvasFile(c);
        m_bbxConnection =
            connect(c, &ZGrabObject::bbxOnSelfChanged, this, &ZCanvasEditor::onTargetBBXChanged);
        if (isUsing())
            c->loadRaster();
    }
    updateRegionHeap();
    updateAuxPoint();
    update();
}

void ZCanvasEditor::onTargetBBXChanged()
{
    updateAuxPoint();
    update();
}

void ZCanvasEditor::onInstall(ZExplorer *view)
{
    ZEditor::onInstall(view);
    if (ZCanvas *c = canvas())
        c->loadRaster();
    updateAuxPoint();
    const int mode = m_mode;
    m_mode = Select;
    setMode(mode);
    // The Select mode re-installs without a mode change, which would show the hint.
    showToolHint();
}

void ZCanvasEditor::onUninstall(ZExplorer *view)
{
    // A release still waiting for its region is carried out while the raster is loaded: it
    // would find nothing to change once the raster is released.
    settleBrushes();
    flushDirty();
    closeStroke();
    m_hovering = false;
    // The selection ends with the editing of its canvas, and so does the hint of its tool.
    dropSelection();
    ZCanvas *c = qobject_cast<ZCanvas *>(target());
    // A raster that cannot be written stays loaded: its pixels are not dropped.
    if (c && c->isRasterLoaded() && c->writeRaster() && !c->url().isEmpty())
        c->releaseRaster();
    ZEditor::onUninstall(view);
    if (m_hintShown && g_logger)
        g_logger->showInfo(QString());
    m_hintShown = false;
}

void ZCanvasEditor::updateAuxPoint()
{
    ZCanvas *c = canvas();
    if (!c)
        return;
    const QRectF box = c->bbxOnSelf();
    const QPointF tl = mapFromCanvas(box.topLeft());
    const QPointF tr = mapFromCanvas(box.topRight());
    const QPointF br = mapFromCanvas(box.bottomRight());
    const QPointF bl = mapFromCanvas(box.bottomLeft());
    m_corners = { tl, tr, br, bl };
    m_handles = { tl, (tl + tr) / 2, tr, (tl + bl) / 2, (tr + br) / 2, bl, (bl + br) / 2, br };
}

// --- Overlay ---

void ZCanvasEditor::paint(QPainter *painter)
{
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

    if (m_mode == Select && (hasSelection() || !m_rubberBand.isEmpty())) {
        QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        white.setCosmetic(true);
        QPen ants(Qt::black, 0);
        ants.setCosmetic(true);
        ants.setDashPattern({ 6, 6 });
        ants.setDashOffset(m_dashOffset);
        m_dashOffset = m_dashOffset >= 12 ? 1 : m_dashOffset + 1;
        if (m_pixelSelection)
            paintPixelSelection(painter, white, ants);
        for (const QPainterPath &path :
             { m_pixelSelection ? QPainterPath() : m_selection, m_rubberBand }) {
            if (path.isEmpty())
                continue;
            QPainterPath mapped = path;
            for (int i = 0; i < mapped.elementCount(); ++i) {
                const QPointF p = mapFromCanvas(mapped.elementAt(i));
                mapped.setElementPositionAt(i, p.x(), p.y());
            }
            painter->setBrush(Qt::transparent);
            painter->setPen(white);
            painter->drawPath(mapped);
            painter->setPen(ants);
            painter->drawPath(mapped);
        }
    }
    painter->restore();

    if (m_brush) {
        painter->save();
        m_brush->paint(painter);
        painter->restore();
    }
    if (paintsWithBrushOutline() && m_hovering)
        paintBrushOutline(painter);
}

namespace {

// An outline of up to this many path elements is stroked at every paint; a longer one (a
// selection full of holes) is stroked once on a worker and only coloured at each paint.
constexpr int kStrokedElements = 20000;
// An area of up to this many cells is traced on the spot; a larger one on a worker.
constexpr qint64 kTracedCells = 256 * 256;
// The marching colours: bands of kAntsBand pixels, black then white.
constexpr int kAntsBand = 6;

} // namespace

void ZCanvasEditor::paintPixelSelection(QPainter *painter, const QPen &white, const QPen &ants)
{
    // Raster pixels of the selection into the editor: one affine map, taken from three points.
    const QPointF origin = mapFromCanvas(m_pixelOrigin);
    const QPointF xAxis = mapFromCanvas(m_pixelOrigin + QPointF(1, 0)) - origin;
    const QPointF yAxis = mapFromCanvas(m_pixelOrigin + QPointF(0, 1)) - origin;
    const QTransform view(xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y());
    if (!view.isInvertible())
        return;
    // Screen pixels per raster pixel; a view that shows many raster pixels on one screen pixel
    // draws the outline of cells of that many pixels, which looks the same at a fraction of
    // the corners. The area traced is what the editor shows with a margin, so that the sides
    // of the area, which the outline follows where the selection goes on, stay out of sight.
    const double scale = std::sqrt(std::abs(view.determinant()));
    const int cell = scale >= 1 ? 1 : std::max(1, int(std::floor(1 / scale)));
    const QRect shown = view.inverted().mapRect(QRectF(0, 0, width(), height())).toAlignedRect();
    const int margin = 2 * cell;
    // Cells start at a multiple of the cell size, so that panning keeps them in place.
    const auto down = [cell](int v) {
        return v >= 0 ? v / cell * cell : -((-v + cell - 1) / cell) * cell;
    };
    const QRect box = m_pixelSelection->box();
    QRect area =
        shown.adjusted(-margin, -margin, margin, margin) & box.adjusted(-cell, -cell, cell, cell);
    if (area.isEmpty())
        return;
    area.setLeft(down(area.left()));
    area.setTop(down(area.top()));
    DrawnOutline &drawn = m_drawnOutline;
    bool traced =
        drawn.selection == m_pixelSelection && drawn.cell == cell && drawn.area.contains(area);
    const qint64 cells = qint64(area.width() / cell + 1) * (area.height() / cell + 1);
    if (!traced && cells <= kTracedCells) {
        // Small enough to trace on the spot.
        drawn = DrawnOutline();
        drawn.selection = m_pixelSelection;
        drawn.cell = cell;
        drawn.area = area;
        drawn.outline = m_pixelSelection->outline(area, cell);
        traced = true;
    }
    if (traced && drawn.outline.elementCount() <= kStrokedElements) {
        if (drawn.outline.isEmpty())
            return;
        painter->save();
        painter->setTransform(view, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(white);
        painter->drawPath(drawn.outline);
        painter->setPen(ants);
        painter->drawPath(drawn.outline);
        painter->restore();
        return;
    }
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (traced && !drawn.lines.isNull() && drawn.view == view && drawn.size == size &&
        drawn.antialiased == antialiased) {
        paintLines(painter, drawn, view);
        return;
    }
    // Traced and stroked on a worker; until it is ready, the outline drawn last stays, moved
    // to where the view now puts it.
    DrawnOutline wanted;
    wanted.selection = m_pixelSelection;
    wanted.cell = cell;
    wanted.area = area;
    wanted.view = view;
    wanted.size = size;
    wanted.antialiased = antialiased;
    // Painted on the render thread while the GUI thread waits: the task starts on the GUI
    // thread, from the newest wish.
    m_outlinePosted = wanted;
    if (!m_outlinePosting) {
        m_outlinePosting = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_outlinePosting = false;
                const DrawnOutline posted = m_outlinePosted;
                m_outlinePosted = DrawnOutline();
                requestOutline(posted);
            },
            Qt::QueuedConnection);
    }
    if (!drawn.lines.isNull())
        paintLines(painter, drawn, view);
}

void ZCanvasEditor::paintLines(QPainter *painter, const DrawnOutline &drawn, const QTransform &view)
{
    const QTransform moved = drawn.view.inverted() * view;
    // Only what this paint covers is coloured: the crawl repaints the outline's strip.
    QRect target = drawn.linesBox;
    if (painter->hasClipping() && moved.isIdentity())
        target &= painter->clipBoundingRect().toAlignedRect();
    if (target.isEmpty())
        return;
    if (m_antsBuffer.size() != drawn.size)
        m_antsBuffer = QImage(drawn.size, QImage::Format_ARGB32_Premultiplied);
    const int phase = m_dashOffset;
    constexpr int period = 2 * kAntsBand;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const uchar *coverage = drawn.lines.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(m_antsBuffer.scanLine(y));
        // (x + y + period - phase) mod period, carried along the row.
        int band = ((target.left() + y + period - phase) % period + period) % period;
        for (int x = target.left(); x <= target.right(); ++x) {
            const uint a = coverage[x];
            const uint grey = band < kAntsBand ? 0u : a;
            out[x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
            band = band + 1 == period ? 0 : band + 1;
        }
    }
    painter->save();
    if (!moved.isIdentity())
        painter->setTransform(moved, true);
    painter->drawImage(target.topLeft(), m_antsBuffer, target);
    painter->restore();
}

ZCanvasEditor::DrawnOutline ZCanvasEditor::drawOutline(DrawnOutline wanted, DrawnOutline base)
{
    if (base.selection == wanted.selection && base.cell == wanted.cell &&
        base.area.contains(wanted.area)) {
        wanted.area = base.area;
        wanted.outline = base.outline;
    } else {
        wanted.outline = wanted.selection->outline(wanted.area, wanted.cell);
    }
    if (wanted.outline.elementCount() <= kStrokedElements || wanted.size.isEmpty())
        return wanted;
    // The white line's pixels: the colours are laid on at each paint.
    QImage lines(wanted.size, QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::transparent);
    {
        QPainter painter(&lines);
        painter.setRenderHint(QPainter::Antialiasing, wanted.antialiased);
        painter.setTransform(wanted.view);
        QPen pen(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wanted.outline);
    }
    lines = lines.convertToFormat(QImage::Format_Alpha8);
    int top = -1;
    int bottom = -1;
    int left = lines.width();
    int right = -1;
    for (int y = 0; y < lines.height(); ++y) {
        const uchar *line = lines.constScanLine(y);
        const uchar *first = std::find_if(line, line + lines.width(), [](uchar a) { return a; });
        if (first == line + lines.width())
            continue;
        int last = lines.width() - 1;
        while (!line[last])
            --last;
        left = std::min(left, int(first - line));
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    wanted.lines = lines;
    wanted.linesBox = top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    if (wanted.wantsColours) {
        auto colours =
            std::make_shared<QImage>(largeImage(wanted.size, QImage::Format_ARGB32_Premultiplied));
        // Written once here, so that its pages are in memory before the first paint.
        colours->fill(Qt::transparent);
        wanted.colours = std::move(colours);
    }
    return wanted;
}

void ZCanvasEditor::requestOutline(const DrawnOutline &wanted)
{
    // What is shown or under way already serves.
    const auto serves = [&wanted](const DrawnOutline &held) {
        return held.selection == wanted.selection && held.cell == wanted.cell &&
            held.area.contains(wanted.area) && held.view == wanted.view &&
            held.size == wanted.size && held.antialiased == wanted.antialiased;
    };
    if (!m_pixelSelection || wanted.selection != m_pixelSelection)
        return;
    if (serves(m_drawnOutline) && !m_drawnOutline.lines.isNull())
        return;
    if (m_outlineTaskActive) {
        if (!serves(m_outlineRunning)) {
            m_outlineNext = wanted;
            m_outlineWanted = true;
        }
        return;
    }
    startOutline(wanted);
}

void ZCanvasEditor::startOutline(const DrawnOutline &wanted)
{
    m_outlineRunning = wanted;
    m_outlineTaskActive = true;
    m_outlineWanted = false;
    m_outlineNext = DrawnOutline();
    const DrawnOutline base = m_drawnOutline;
    DrawnOutline task = wanted;
    task.wantsColours = m_antsBuffer.size() != wanted.size;
    m_outlineWatcher.setFuture(QtConcurrent::run(&ZCanvasEditor::drawOutline, task, base));
}

void ZCanvasEditor::onOutlineDrawn()
{
    const QFuture<DrawnOutline> future = m_outlineWatcher.future();
    m_outlineRunning = DrawnOutline();
    m_outlineTaskActive = false;
    if (future.resultCount() > 0 && m_pixelSelection &&
        future.result().selection == m_pixelSelection) {
        m_drawnOutline = future.result();
        if (const std::shared_ptr<QImage> colours = m_drawnOutline.colours) {
            // Moved out, so that the buffer is shared with no copy of the result and a paint
            // writes into it without copying it.
            if (m_antsBuffer.size() != m_drawnOutline.size &&
                colours->size() == m_drawnOutline.size)
                m_antsBuffer = std::move(*colours);
            m_drawnOutline.colours.reset();
        }
        update();
    }
    if (m_outlineWanted) {
        const DrawnOutline next = m_outlineNext;
        m_outlineWanted = false;
        m_outlineNext = DrawnOutline();
        requestOutline(next);
    }
}

bool ZCanvasEditor::isOutlineTaskRunning() const
{
    return m_outlinePosting || m_outlineTaskActive || m_outlineWanted;
}

void ZCanvasEditor::paintBrushOutline(QPainter *painter)
{
    if (!m_brush || m_brushOutline.isEmpty())
        return;
    const QImage image = m_brush->brushImage();
    if (image.isNull() || image.width() == 0)
        return;
    const QPointF at = mapToCanvas(m_hoverPosition);
    QTransform transform;
    transform.translate(at.x(), at.y());
    transform.rotate(m_brush->angle());
    const double scale = double(m_brush->brushSize()) / image.width();
    transform.scale(scale, scale);
    transform.translate(-image.width() / 2.0, -image.height() / 2.0);
    QPainterPath outline = m_brushOutline;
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
