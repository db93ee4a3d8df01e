/*
 * Binds the page view's target canvas to the brushes, the selection and the raster history, and
 * carries the properties of the canvas panel. Brush properties hold no copy here: a setter passes
 * the value to the current brush, whose pen change comes back through the brush set and is
 * announced by onShownPenChanged(). Binding and installing load the canvas's raster; leaving
 * writes it and then releases it. Before the canvas or its raster goes, waiting brush work is
 * settled first and the stroke closed after it, so that the work still finds its pixels.
 */
#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZSelectRegion.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "view/ZExplorer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

int s_controlSize = 0;

// The raster size of a box: each side rounded up, at least 1.
QSize rasterSizeOf(const QRectF &box)
{
    // A box of 99.2 x 0 gives a raster of 100 x 1, so even an empty box has a pixel to hold.
    return QSize(std::max(1, int(std::ceil(box.width()))),
                 std::max(1, int(std::ceil(box.height()))));
}

QImage transparentRaster(const QSize &size)
{
    // A QImage made from a size has undefined pixels, so the fill is needed.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

ZCanvasEditor::ZCanvasEditor(QQuickItem *parent)
    : ZCanvasHost(QStringLiteral("Canvas Editor"), parent), m_brushSet(this), m_input(this),
      m_raster(this), m_selection(this), m_outline(&m_selection)
{
    setUsePaintedCanvas(true);
    connect(this, &ZEditor::targetChanged, this, &ZCanvasEditor::onTargetChanged);
    connect(this, &ZTool::deleteContent, this, &ZCanvasEditor::onDeleteContent);
    connect(&m_selection, &ZCanvasSelection::changed, this, [this] { update(); });
    // Only the outline crawls: the rest of the overlay and its texture stay as they are.
    connect(&m_selection, &ZCanvasSelection::crawlStep, this, [this] {
        // An empty strip must not be passed on: update() takes a null rectangle as the whole
        // overlay.
        const QRect strip = selectionStrip();
        if (!strip.isEmpty())
            update(strip);
    });
    connect(&m_outline, &ZSelectionOutline::changed, this, [this] { update(); });
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);

    // Made in the body, when the members the brushes may ask the editor for are constructed. The
    // signal is connected afterwards, so it cannot reach the editor's handler before the set is
    // complete.
    m_brushSet.makeBrushes();
    connect(&m_brushSet, &ZCanvasBrushSet::shownPenChanged, this,
            &ZCanvasEditor::onShownPenChanged);
    setInstance(this);
}

ZCanvasEditor::~ZCanvasEditor()
{
    // An editor constructed later may have taken the place, which then stays its own.
    if (ZCanvasHost::instance() == this)
        setInstance(nullptr);
    // A change still waiting for its region is made and kept as its step.
    m_brushSet.settle();
    m_raster.closeStroke();
    // The members outlive this body and could still signal while they are destroyed, so their
    // connections to the editor are cut first. The brushes hold a pointer to the editor and are
    // deleted here, while its members still exist.
    disconnect(m_bbxConnection);
    m_selection.disconnect(this);
    m_outline.disconnect(this);
    m_previewCanvas.clear();
    m_brushSet.disconnect(this);
    m_brushSet.deleteBrushes();
}

ZCanvasEditor *ZCanvasEditor::instance()
{
    // The cast is unchecked and relies on the registered host being a ZCanvasEditor, as the
    // constructor registers it.
    return static_cast<ZCanvasEditor *>(ZCanvasHost::instance());
}

int ZCanvasEditor::controlSize()
{
    return s_controlSize;
}

QObject *ZCanvasEditor::brushObject() const
{
    return brush();
}

ZCanvas *ZCanvasEditor::canvas() const
{
    // The preview canvas comes before the target, so everything that asks for the canvas or raster
    // is redirected for as long as brushPreview() has it set.
    if (m_previewCanvas)
        return m_previewCanvas;
    return qobject_cast<ZCanvas *>(target());
}

// --- What the brushes work on ---

QImage *ZCanvasEditor::raster() const
{
    // The pointer leads into the canvas's own raster, so it should be fetched again after anything
    // that may load, replace or release that raster.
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
    // The box need not start at the item's origin, while raster pixels count from its corner. With
    // a box from (-10, 5), the item point (0, 10) becomes the raster point (10, 5).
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

bool ZCanvasEditor::canEdit(int x, int y) const
{
    ZCanvas *c = canvas();
    if (!c)
        return false;
    // The box and the selection are both in canvas item coordinates, so one mapped point serves
    // both tests. Without a selection the whole box can be edited.
    const QPointF point = mapToCanvas(QPointF(x, y));
    return c->bbxOnSelf().contains(point) && (!hasSelection() || m_selection.contains(point));
}

QPainterPath ZCanvasEditor::brushOutline() const
{
    // Asked of the brush when drawn: the brush traces its picture the first time.
    return brush() ? brush()->outline() : QPainterPath();
}

void ZCanvasEditor::brushOutlineChanged()
{
    if (paintsWithBrushOutline())
        update();
}

QImage ZCanvasEditor::makeDabImage(bool useFlow, bool jitter)
{
    // The leading :: picks the free function; without it the name would mean this method, whose
    // parameters differ.
    return brush() ? ::makeDabImage(brush(), m_color, useFlow, jitter) : QImage();
}

void ZCanvasEditor::setSelection(const QPainterPath &path, bool computeRegion)
{
    // Stays a default future when no region is asked for or there is no canvas; the outline is
    // then stored without a computation started here.
    QFuture<QPainterPath> region;
    ZCanvas *c = canvas();
    if (c && computeRegion) {
        // The region is limited to the raster's size. An unloaded raster is stood for by the size
        // ensureCanvasFile() would give it, the box rounded up.
        const QSize size = c->isRasterLoaded() ? c->raster().size() : rasterSizeOf(c->bbxOnSelf());
        // QtConcurrent::run() copies its arguments, so the worker has its own path and size and
        // does not touch the canvas.
        region = QtConcurrent::run(pathToPixelRegion, path, size.width(), size.height());
    }
    m_selection.setOutline(path, region);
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
    return brush() ? brush()->source() : QUrl();
}

void ZCanvasEditor::setSource(const QUrl &source)
{
    // Nothing is emitted here: sourceChanged() follows from the brush's pen change, once the value
    // really differs. The other brush-parameter setters work the same way, and without a current
    // brush they do nothing.
    if (brush() && source != brush()->source())
        brush()->setSource(source);
}

double ZCanvasEditor::span() const
{
    return brush() ? brush()->span() : 0;
}

void ZCanvasEditor::setSpan(double span)
{
    if (brush() && span != brush()->span())
        brush()->setSpan(span);
}

int ZCanvasEditor::brushSize() const
{
    return brush() ? brush()->brushSize() : 0;
}

void ZCanvasEditor::setBrushSize(int size)
{
    // Out-of-range sizes are pulled in rather than refused: 0 becomes 1 and 500 becomes 200.
    if (brush())
        brush()->setBrushSize(std::clamp(size, 1, 200));
}

int ZCanvasEditor::flow() const
{
    return brush() ? brush()->flow() : 0;
}

void ZCanvasEditor::setFlow(int flow)
{
    if (brush())
        brush()->setFlow(std::clamp(flow, 1, 100));
}

int ZCanvasEditor::angle() const
{
    return brush() ? brush()->angle() : 0;
}

void ZCanvasEditor::setAngle(int angle)
{
    // Passed on as given, without a range applied here, unlike the size and flow; the size, angle
    // and flow offsets are too.
    if (brush())
        brush()->setAngle(angle);
}

int ZCanvasEditor::sizeOffset() const
{
    return brush() ? brush()->sizeOffset() : 0;
}

void ZCanvasEditor::setSizeOffset(int value)
{
    if (brush())
        brush()->setSizeOffset(value);
}

int ZCanvasEditor::angleOffset() const
{
    return brush() ? brush()->angleOffset() : 0;
}

void ZCanvasEditor::setAngleOffset(int value)
{
    if (brush())
        brush()->setAngleOffset(value);
}

int ZCanvasEditor::flowOffset() const
{
    return brush() ? brush()->flowOffset() : 0;
}

void ZCanvasEditor::setFlowOffset(int value)
{
    if (brush())
        brush()->setFlowOffset(value);
}

int ZCanvasEditor::posOffset() const
{
    return brush() ? brush()->posOffset() : 0;
}

void ZCanvasEditor::setPosOffset(int value)
{
    if (brush())
        brush()->setPosOffset(std::clamp(value, 0, 1000));
}

int ZCanvasEditor::hueOffset() const
{
    return brush() ? brush()->hueOffset() : 0;
}

void ZCanvasEditor::setHueOffset(int value)
{
    if (brush())
        brush()->setHueOffset(std::clamp(value, 0, 100));
}

int ZCanvasEditor::satOffset() const
{
    return brush() ? brush()->satOffset() : 0;
}

void ZCanvasEditor::setSatOffset(int value)
{
    if (brush())
        brush()->setSatOffset(std::clamp(value, 0, 100));
}

int ZCanvasEditor::valueOffset() const
{
    return brush() ? brush()->valueOffset() : 0;
}

void ZCanvasEditor::setValueOffset(int value)
{
    if (brush())
        brush()->setValueOffset(std::clamp(value, 0, 100));
}

void ZCanvasEditor::onShownPenChanged(int values)
{
    using Set = ZCanvasBrushSet;
    if (values & Set::Source)
        emit sourceChanged();
    if (values & Set::Span)
        emit spanChanged();
    if (values & Set::BrushSize)
        emit brushSizeChanged();
    if (values & Set::Flow)
        emit flowChanged();
    if (values & Set::Angle)
        emit angleChanged();
    if (values & Set::SizeOffset)
        emit sizeOffsetChanged();
    if (values & Set::AngleOffset)
        emit angleOffsetChanged();
    if (values & Set::PosOffset)
        emit posOffsetChanged();
    if (values & Set::FlowOffset)
        emit flowOffsetChanged();
    if (values & Set::HueOffset)
        emit hueOffsetChanged();
    if (values & Set::SatOffset)
        emit satOffsetChanged();
    if (values & Set::ValueOffset)
        emit valueOffsetChanged();
    // Of the pen values, these three call for a redraw of the overlay here; the others are only
    // announced.
    if (values & (Set::BrushSize | Set::Angle | Set::Source))
        update();
}

void ZCanvasEditor::setClamped(int &member, int value, int low, int high,
                               void (ZCanvasEditor::*signal)())
{
    // Clamped before the comparison, so only a change of the stored value is announced. With a
    // tolerance of 15 and a range of 0 to 100, setting 150 stores 100 and signals; setting 150
    // again does nothing.
    value = std::clamp(value, low, high);
    if (value == member)
        return;
    member = value;
    emit(this->*signal)();
}

void ZCanvasEditor::setMattingChanel(int value)
{
    setClamped(m_matting.chanel, value, 0, 5, &ZCanvasEditor::mattingChanelChanged);
}

void ZCanvasEditor::setMattingHueTol(int value)
{
    setClamped(m_matting.hueTol, value, 0, 100, &ZCanvasEditor::mattingHueTolChanged);
}

void ZCanvasEditor::setMattingSatTol(int value)
{
    setClamped(m_matting.satTol, value, 0, 100, &ZCanvasEditor::mattingSatTolChanged);
}

void ZCanvasEditor::setMattingValTol(int value)
{
    setClamped(m_matting.valTol, value, 0, 100, &ZCanvasEditor::mattingValTolChanged);
}

void ZCanvasEditor::setMattingRedTol(int value)
{
    setClamped(m_matting.redTol, value, 0, 100, &ZCanvasEditor::mattingRedTolChanged);
}

void ZCanvasEditor::setMattingGreenTol(int value)
{
    setClamped(m_matting.greenTol, value, 0, 100, &ZCanvasEditor::mattingGreenTolChanged);
}

void ZCanvasEditor::setMattingBlueTol(int value)
{
    setClamped(m_matting.blueTol, value, 0, 100, &ZCanvasEditor::mattingBlueTolChanged);
}

void ZCanvasEditor::setTracingTol(int value)
{
    setClamped(m_matting.tracingTol, value, 0, 100, &ZCanvasEditor::tracingTolChanged);
}

void ZCanvasEditor::setFillColor(const QColor &color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    emit fillColorChanged();
}

void ZCanvasEditor::setIsMobileVersion(int ctrlSize)
{
    setUsePaintedCanvas(false);
    // The overlay is gone; the editor still takes the input the mobile view forwards.
    setAcceptedMouseButtons(Qt::AllButtons);
    m_mobile = true;
    // Static, so the size applies to every editor in the process and outlives this one.
    s_controlSize = ctrlSize;
}

// Runs a real press and move through the editor's own handlers while canvas() answers with a
// private canvas. Whatever those handlers change in the editor is saved before and put back after.
QImage ZCanvasEditor::brushPreview()
{
    const QImage blank = transparentRaster(QSize(PreviewWidth, PreviewHeight));
    if (!brush())
        return blank;
    // Done while canvas() is still the edited canvas: the waiting change and the open stroke
    // belong to its raster. Once the preview canvas is set, settle() returns without doing
    // anything.
    m_brushSet.settle();
    m_raster.closeStroke();

    auto *preview = new ZCanvas(nullptr);
    preview->raster() = blank;
    preview->setBbxOnSelf(QRectF(0, 0, PreviewWidth, PreviewHeight));
    // The box change may have released the raster (the editor need not be in use).
    if (!preview->isRasterLoaded() || preview->raster().size() != blank.size())
        preview->raster() = blank;
    m_previewCanvas = preview;

    const QColor colour = m_color;
    const QPointF previousPoint = m_input.previousPoint();
    const QPointF hoverPosition = m_input.hoverPosition();
    const QRect dirty = m_raster.dirtyRect();
    // The rectangle left from the edited canvas would not fit the preview's raster, so the sample
    // stroke starts with an empty one.
    m_raster.setDirtyRect(QRect());
    // Set directly and not by setColor(), so that colorChanged() is not emitted for a colour that
    // lasts only for the preview.
    m_color = QColor(0, 0, 0, 255);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 35), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    // As in Qt's own move events, the button is none and the held buttons carry the left one. The
    // move spans 110 pixels at a constant height, the middle of the 70-pixel image.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 35), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&move);

    // A deep copy, so the picture does not depend on the canvas deleted below.
    QImage result = preview->isRasterLoaded() ? preview->raster().copy() : blank;
    // Cleared before the deletion, so canvas() is the target again by the time the state is
    // restored.
    m_previewCanvas.clear();
    delete preview;
    m_raster.setDirtyRect(dirty);
    m_input.setPreviousPoint(previousPoint);
    m_input.setHoverPosition(hoverPosition);
    m_color = colour;
    return result;
}

// --- Binding and lifecycle ---

void ZCanvasEditor::ensureCanvasFile(ZCanvas *c)
{
    if (c->url().isLocalFile())
        return;
    if (!c->isRasterLoaded()) {
        // A box beyond the limits gets neither raster nor file; the canvas stays as it was.
        if (!ZCanvas::fitsRasterLimits(c->bbxOnSelf().size()))
            return;
        c->raster() = transparentRaster(rasterSizeOf(c->bbxOnSelf()));
        c->rasterChanged();
    }
    // The raster is released only if the file was written and the editor is not in use; otherwise
    // it stays in memory, as the only copy of the pixels or as the one being edited.
    if (c->writeRaster() && !isUsing())
        c->releaseRaster();
}

void ZCanvasEditor::updateRegionHeap()
{
    m_brushSet.keepRegionHeap(canvas());
}

void ZCanvasEditor::onTargetChanged()
{
    // A release still waiting for its region belongs to the canvas left: its region is
    // dropped now, and its step with it, rather than arriving on the new canvas.
    m_brushSet.settle();
    m_raster.closeStroke();
    disconnect(m_bbxConnection);
    m_bbxConnection = QMetaObject::Connection();
    // The bound canvas is a QPointer: if it was destroyed meanwhile, old is null and the writing
    // below is skipped.
    ZCanvas *old = m_boundCanvas;
    ZCanvas *c = qobject_cast<ZCanvas *>(target());
    m_boundCanvas = c;
    if (old != c)
        dropSelection();
    // A canvas left while installed keeps its pixels: written, then released.
    if (old && old != c && old->isRasterLoaded() && isUsing()) {
        // Releasing depends on the write, so a failed write leaves the pixels in memory.
        if (old->writeRaster())
            old->releaseRaster();
    }
    if (c) {
        // The file comes first, so that a canvas new to the editor has its raster and URL before
        // it is loaded. If the editor is not in use, loading waits for onInstall().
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
    // setMode() ignores the current mode, so another one is put in place first. With Eraser
    // stored, m_mode becomes Select and setMode(Eraser) then counts as a change and sets the brush
    // and cursor up again.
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
    m_brushSet.settle();
    // What is still dirty is flushed before the stroke closes, and both happen before the raster
    // is written and released below.
    m_raster.flushDirty();
    m_raster.closeStroke();
    m_input.leave();
    // The selection ends with the editing of its canvas, and so does the hint of its tool.
    dropSelection();
    ZCanvas *c = qobject_cast<ZCanvas *>(target());
    // A raster that cannot be written stays loaded: its pixels are not dropped.
    if (c && c->isRasterLoaded() && c->writeRaster() && !c->url().isEmpty())
        c->releaseRaster();
    ZEditor::onUninstall(view);
    // Only a hint this editor put up is cleared, so a message from elsewhere stays in the status
    // bar.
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
    // Each corner is mapped on its own, so the points still follow the box when the canvas is
    // rotated or scaled in the view.
    const QPointF tl = mapFromCanvas(box.topLeft());
    const QPointF tr = mapFromCanvas(box.topRight());
    const QPointF br = mapFromCanvas(box.bottomRight());
    const QPointF bl = mapFromCanvas(box.bottomLeft());
    m_corners = { tl, tr, br, bl };
    // The handles run row by row from the top left, without the centre. For corners (0, 0) to
    // (100, 50) they are (0, 0), (50, 0), (100, 0), (0, 25), (100, 25), (0, 50), (50, 50), (100,
    // 50).
    m_handles = { tl, (tl + tr) / 2, tr, (tl + bl) / 2, (tr + br) / 2, bl, (bl + br) / 2, br };
}
