/*
 * Merges one symbol into another by dragging it there: as the target's frame, mask or texture, or,
 * in the curve modes, by bending the source along the target's path. The first move of a drag
 * starts an asynchronous render of the source into a PNG file, and the release fixes target and
 * mode. The merge needs both, and whichever comes second calls finishMerge(), which checks the
 * symbols again and has applyMerge() make the edits as one undo macro. Tool and render callback
 * share each drag's Merge record, so a new drag can start while an earlier merge still waits for
 * its picture.
 */
#include "editing/ZSymbolMergeTool.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDocument.h"
#include "document/ZEditor.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZLiveSymbol.h"
#include "editing/ZMaskImage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFinite.h"
#include "runtime/ZPathBuilders.h"
#include "runtime/ZTimeNamedFile.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/3DVisual/Z3DVisual.h"
#include "visuals/ZShape.h"

#include <QDir>
#include <QFile>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QUrl>
#include <QVariantList>

#include <cmath>

namespace {

const QString kMacroText = QStringLiteral("ZSymbolMergeTool");
const QString kPhotoFrame = ZKnownTemplates::PhotoFrame;
const QString kMaskFrame = ZKnownTemplates::MaskFrame;
const QString kTextureEffect = ZKnownTemplates::TextureEffect;
const QString kCurveMorphEffect = ZKnownTemplates::CurveMorphEffect;
const QString kCurveTileEffect = ZKnownTemplates::CurveTileEffect;
const QString kFramePanel = QStringLiteral("framePanel");
const QString kEffectPanel = QStringLiteral("effectPanel");
// The widest the source's picture is shown at the pointer, in pixels.
constexpr int kPreviewWidth = 128;
// How far the target's outline lies outside its box, in view pixels.
constexpr double kOutlineMargin = 2.0;

// In these modes the roles are turned round: the source receives the effect, and the target merely
// lends its path.
bool isCurveMode(ZSymbolMergeTool::Mode mode)
{
    return mode == ZSymbolMergeTool::CurveMorph || mode == ZSymbolMergeTool::CurveTile ||
        mode == ZSymbolMergeTool::CurveWarp;
}

bool isFrameMode(ZSymbolMergeTool::Mode mode)
{
    // Relies on the order of the enumerators: a mode declared between these two counts as a frame
    // mode.
    return mode >= ZSymbolMergeTool::PhotoCenterFrame && mode <= ZSymbolMergeTool::MaskFrame;
}

// A box that can be rendered: finite, with area.
bool hasArea(const QRectF &box)
{
    return zIsFinite(box) && box.width() > 0 && box.height() > 0;
}

// The geometry path of symbol's shape visual, or null when it has none.
ZShape *shapeOf(ZSymbol *symbol)
{
    auto *shape = symbol ? qobject_cast<ZShape *>(symbol->visual()) : nullptr;
    // A shape without geometry counts as no shape, so callers use geometry() unchecked.
    return shape && shape->geometry() ? shape : nullptr;
}

// path with every element mapped from item from into item to.
QPainterPath mapPath(const QQuickItem *from, const QQuickItem *to, const QPainterPath &path,
                     const QPointF &offset = QPointF())
{
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        // The offset is taken off after the mapping, so it is in the coordinates of item to: a
        // point mapped to (110, 70) with offset (10, 20) ends at (100, 50). Curve control points
        // are elements too and move along with the anchors.
        const QPointF p = to->mapFromItem(from, QPointF(e.x, e.y)) - offset;
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    return mapped;
}

// Every pixel's red, green and blue become its alpha, its alpha 255.
void alphaToGrey(QImage &image)
{
    // Reads the lines as 32-bit QRgb, so the image must already be in such a format; applyMerge()
    // converts it first.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            line[x] = qRgba(a, a, a, 255);
        }
    }
}

// Every pixel's red, green and blue become (red + green + blue) * alpha / 765, its alpha 255.
void brightnessToGrey(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // 765 is 3 * 255, which keeps the result within 0 to 255: opaque white gives 255,
            // white with alpha 128 gives 128, opaque red gives 85.
            const int g = (qRed(c) + qGreen(c) + qBlue(c)) * qAlpha(c) / 765;
            line[x] = qRgba(g, g, g, 255);
        }
    }
}

// The last used effect of symbol when it comes from guid; otherwise an effect of guid is added
// and becomes it. Null when none could be added.
ZSymbolEffect *ensureLastEffect(ZSymbol *symbol, const QString &guid)
{
    auto lastEffect = [symbol]() -> ZSymbolEffect * {
        return symbol->effect() ? symbol->effect()->lastUsedEffect() : nullptr;
    };
    ZSymbolEffect *effect = lastEffect();
    // Just the last used effect is compared; one of the same template elsewhere in the group is
    // not looked for, and a new one is added.
    if (effect && effect->guidTemplate() == guid)
        return effect;
    history().addSymbolEffect(symbol, guid, nullptr, false);
    // Whether the effect was added is judged by reading the last used effect again, not from the
    // call.
    effect = lastEffect();
    return effect && effect->guidTemplate() == guid ? effect : nullptr;
}

ZExplorer::ZCursorType cursorOf(ZSymbolMergeTool::Mode mode)
{
    switch (mode) {
    case ZSymbolMergeTool::PhotoCenterFrame:
        return ZExplorer::CT_FRAME_CENTER;
    case ZSymbolMergeTool::PhotoStretchFrame:
        return ZExplorer::CT_FRAME_STRETCH;
    case ZSymbolMergeTool::PhotoRepeatFrame:
        return ZExplorer::CT_FRAME_REPEAT;
    case ZSymbolMergeTool::MaskFrame:
        return ZExplorer::CT_FRAME_MASK;
    case ZSymbolMergeTool::BlenderTexture:
        return ZExplorer::CT_SET_TEXTURE;
    case ZSymbolMergeTool::CurveMorph:
        return ZExplorer::CT_CURVE_MORPH;
    case ZSymbolMergeTool::CurveTile:
        return ZExplorer::CT_CURVE_MORPHTILE;
    case ZSymbolMergeTool::CurveWarp:
        return ZExplorer::CT_CURVE_TILE;
    // Has no cursor of its own; showModeCursor() skips this mode and leaves the cursor that is
    // set.
    case ZSymbolMergeTool::PhotoMaskFrame:
        break;
    }
    return ZExplorer::CT_NORMAL;
}

} // namespace

// One drag and, after its release, its pending merge.
struct ZSymbolMergeTool::Merge
{
    // The PNG file the source is rendered into, claimed for this drag.
    QString file;
    // Source and target are weak pointers because a symbol can be deleted while the render is
    // under way; finishMerge() then finds null.
    QPointer<ZSymbol> source;
    // Set at the release.
    QPointer<ZSymbol> target;
    // Copied from the tool at the release, so a later setMode() does not change a merge that still
    // waits.
    Mode mode = PhotoCenterFrame;
    // Ctrl at the release keeps this tool active for another drag instead of going back to the
    // selector.
    bool ctrlHeld = false;
    // Release and render answer come in either order. The handler of the second one sees the flag
    // of the first and finishes the merge, so it happens once.
    bool released = false;
    // The drag was given up (the tool reset) before its release.
    bool abandoned = false;
    // The render answered; rendered: it wrote the file.
    bool answered = false;
    // Stays false with answered true when the render could not even be started.
    bool rendered = false;
};

ZSymbolMergeTool::ZSymbolMergeTool(QQuickItem *parent) : ZTool(QString(), parent)
{
    setName(QStringLiteral("ZSymbolMergeTool"));
    setUsePaintedCanvas(true);
    // The handlers do not look at the button, so a drag works with any of them.
    setAcceptedMouseButtons(Qt::AllButtons);
    // Hovering marks the symbol under the pointer before a button is pressed.
    setAcceptHoverEvents(true);
}

ZSymbolMergeTool::~ZSymbolMergeTool() = default;

void ZSymbolMergeTool::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The cursor belongs to the tool in use; otherwise onInstall() shows the new mode's cursor
    // later.
    if (isUsing())
        showModeCursor();
    emit modeChanged();
}

void ZSymbolMergeTool::showModeCursor()
{
    if (m_mode != PhotoMaskFrame)
        explorer()->setCursor(cursorOf(m_mode), 0.0);
}

ZSymbol *ZSymbolMergeTool::dragSource() const
{
    // Null without a drag, and also when the dragged symbol has been deleted meanwhile.
    return m_drag ? m_drag->source.data() : nullptr;
}

void ZSymbolMergeTool::resetState()
{
    // Gives up the drag under way. A merge already released has left m_drag and still completes
    // through its render callback, which keeps the record alive. If the render has not answered
    // yet, the abandoned flag makes onSourceRendered() remove the file.
    if (m_drag && !m_drag->released) {
        m_drag->abandoned = true;
        // A render that already answered leaves its file to nobody.
        if (m_drag->answered)
            QFile::remove(m_drag->file);
    }
    m_drag.reset();
    m_hoverTarget.clear();
    m_sourceImage = QImage();
    m_ctrlHeld = false;
}

void ZSymbolMergeTool::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    showModeCursor();
    resetState();
}

void ZSymbolMergeTool::onUninstall(ZExplorer *view)
{
    // Ends an unreleased drag without merging. Released merges go on, which is why finishMerge()
    // asks isUsing() before it switches tools.
    resetState();
    explorer()->setCursor(ZExplorer::CT_NORMAL, 0.0);
    ZTool::onUninstall(view);
}

// Input ----------------------------------------------------------------------------------------

bool ZSymbolMergeTool::takeCtrl(QKeyEvent *event, bool held)
{
    // False for other keys, which the callers then pass on to the base class.
    if (event->key() != Qt::Key_Control)
        return false;
    m_ctrlHeld = held;
    event->accept();
    if (m_hoverTarget)
        update();
    return true;
}

void ZSymbolMergeTool::keyPressEvent(QKeyEvent *event)
{
    if (!takeCtrl(event, true))
        ZTool::keyPressEvent(event);
}

void ZSymbolMergeTool::keyReleaseEvent(QKeyEvent *event)
{
    if (!takeCtrl(event, false))
        ZTool::keyReleaseEvent(event);
}

void ZSymbolMergeTool::hoverMoveEvent(QHoverEvent *event)
{
    const QPointF position = event->posF();
    m_hoverTarget = hitTest(position.x(), position.y());
    update();
}

void ZSymbolMergeTool::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF position = event->localPos();
    // Tested again at the press, because the hover target may be out of date: a release clears it,
    // for one. The symbol found here becomes the source at the first move.
    ZSymbol *symbol = hitTest(position.x(), position.y());
    if (symbol != m_hoverTarget.data()) {
        m_hoverTarget = symbol;
        update();
    }
}

void ZSymbolMergeTool::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // The first move with a marked symbol makes it the source, and from then on m_hoverTarget
    // means the target. After a press on an empty spot no drag begins until the pointer has passed
    // over a symbol, which then becomes the source.
    if (!m_drag && m_hoverTarget) {
        auto merge = std::make_shared<Merge>();
        merge->source = m_hoverTarget;
        m_hoverTarget.clear();
        m_sourceImage = QImage();
        // Set before the render is asked for, so that even an immediate answer finds its merge to
        // be the current drag.
        m_drag = merge;
        // Claiming creates the file, so the paths that give the drag up have to remove it again.
        merge->file = claimTimeNamedFile(renderFolder(), QStringLiteral("png"));
        const QRectF box = merge->source->bbxOnSymbol();
        bool started = false;
        if (!merge->file.isEmpty() && hasArea(box)) {
            const QPointer<ZSymbolMergeTool> self(this);
            // Rendered at the longer side of the symbol's box, 300 for a box of 300 x 200. The
            // callback holds the merge itself, which therefore outlives m_drag, but the tool only
            // weakly.
            started = merge->source->grabImage(
                QUrl::fromLocalFile(merge->file), qMax(box.width(), box.height()),
                [self, merge](void *object, QVariant &) {
                    // With the tool gone nobody can finish the merge, so the callback clears the
                    // file away.
                    if (self)
                        self->onSourceRendered(merge, object != nullptr);
                    else
                        QFile::remove(merge->file);
                },
                QVariant(), true);
        }
        // No answer will come, so the render counts as answered without a picture. The release
        // then goes straight to finishMerge(), which fails and restores the tool.
        if (!started) {
            if (!merge->file.isEmpty())
                QFile::remove(merge->file);
            merge->answered = true;
        }
    }
    m_cursorPos = event->localPos().toPoint();

    ZSymbol *symbol = hitTest(event->localPos().x(), event->localPos().y());
    // An empty spot or the source itself leaves the last target marked, so a release there still
    // merges with it.
    if (symbol && symbol != m_hoverTarget.data() && symbol != dragSource()) {
        // The curve modes need one path to follow; a symbol without it clears the target instead
        // of keeping the previous one.
        if (isCurveMode(m_mode) && !symbol->isSinglePathVisual())
            m_hoverTarget.clear();
        else
            m_hoverTarget = symbol;
    }
    // Repainted at every move because the preview picture follows the pointer.
    update();
}

void ZSymbolMergeTool::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // m_ctrlHeld knows just the key events this tool received; the modifiers also cover a Ctrl
    // pressed while the keyboard focus was elsewhere.
    const bool ctrlHeld = m_ctrlHeld || event->modifiers().testFlag(Qt::ControlModifier);
    ZSymbol *target = m_hoverTarget;
    ZSymbol *source = dragSource();
    // Kept locally while the tool's state is cleared, which leaves the tool ready for the next
    // drag.
    std::shared_ptr<Merge> merge = m_drag;
    m_drag.reset();
    m_hoverTarget.clear();
    m_sourceImage = QImage();

    // Also taken when no drag was begun or the source was deleted during it.
    if (!target || !source || target == source) {
        if (merge) {
            merge->abandoned = true;
            // An answered render leaves the file to be removed here; one still running removes it
            // in onSourceRendered() on seeing the flag.
            if (merge->answered)
                QFile::remove(merge->file);
        }
        if (!ctrlHeld)
            selector().setIsUsing(true);
        update();
        return;
    }
    merge->target = target;
    merge->mode = m_mode;
    merge->ctrlHeld = ctrlHeld;
    merge->released = true;
    update();
    // Otherwise onSourceRendered() finishes the merge when the picture arrives.
    if (merge->answered)
        finishMerge(*merge);
}

void ZSymbolMergeTool::onSourceRendered(const std::shared_ptr<Merge> &merge, bool rendered)
{
    merge->answered = true;
    merge->rendered = rendered;
    if (merge->abandoned) {
        QFile::remove(merge->file);
        return;
    }
    if (merge->released) {
        finishMerge(*merge);
        return;
    }
    // The drag is still under way: show the picture at the pointer.
    if (rendered && merge == m_drag) {
        // Read from the file just written. A failed render leaves the drag without a preview, and
        // the release then ends in the failure path of finishMerge().
        m_sourceImage = QImage(merge->file);
        update();
    }
}

// Merging --------------------------------------------------------------------------------------

void ZSymbolMergeTool::finishMerge(const Merge &merge)
{
    // Both may have become null, or have left the open document, since the release, so everything
    // is checked again before an edit is made.
    ZSymbol *target = merge.target;
    ZSymbol *source = merge.source;
    QImage picture;
    if (merge.rendered)
        picture = QImage(merge.file);
    bool targetWas3D = false;
    const bool merged = !picture.isNull() && target && source && target != source &&
        isOnOpenDocument(target) && isOnOpenDocument(source) &&
        applyMerge(merge, target, source, picture, targetWas3D);
    if (!merged) {
        // Nothing refers to the picture after a failed merge. After a successful one it stays,
        // since the edits store its url.
        QFile::remove(merge.file);
        if (!merge.ctrlHeld && isUsing())
            selector().setIsUsing(true);
        return;
    }

    // Selection and tool.
    ZExplorer *view = explorer();
    // The curve modes select the source, as it is the symbol that got the effect, and do so even
    // with Ctrl held. The other modes select the target, and with Ctrl leave the selection alone.
    if (isCurveMode(merge.mode)) {
        designer().select(source, true);
        ZSymbolEffect *effect = source->effect() ? source->effect()->lastUsedEffect() : nullptr;
        // The effect's own editor takes over as the tool, Ctrl or not; without an editor the usual
        // choice between staying and the selector applies.
        ZEditor *editor = effect ? effect->editor() : nullptr;
        if (isUsing() && editor)
            view->setCurrentTool(editor);
        else if (!merge.ctrlHeld && isUsing())
            selector().setIsUsing(true);
    } else if (!merge.ctrlHeld) {
        designer().select(target, true);
        if (isUsing())
            selector().setIsUsing(true);
    }

    // A 3D target got its texture on the visual itself, so no effect panel is opened for it.
    if (isFrameMode(merge.mode))
        emit designer().requstShowPanel(kFramePanel);
    else if (!targetWas3D)
        emit designer().requstShowPanel(kEffectPanel);
}

bool ZSymbolMergeTool::applyMerge(const Merge &merge, ZSymbol *target, ZSymbol *source,
                                  QImage picture, bool &targetWas3D)
{
    // Works in two passes: the first prepares files and curve and may return false with the undo
    // stack untouched, the second makes the edits. Keep steps that can fail in the first pass,
    // because a return between beginMacro() and endMacro() would leave the macro open.
    ZHistory &undo = history();
    const QUrl url = QUrl::fromLocalFile(merge.file);
    // The grey conversions and the centre test need straight, not premultiplied, alpha. The
    // picture is passed by value, so the caller's copy stays as it was.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // For a picture of 100 x 60 this is pixel (50, 30). Halving stays inside even at 1 x 1, and
    // the caller has ruled out a null picture.
    const bool centreOpaque =
        qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)) == 255;
    const QString maskFile = taggedFileName(merge.file, QStringLiteral("_mask"));

    // What has to be ready before anything changes.
    QPainterPath curve;
    switch (merge.mode) {
    case PhotoCenterFrame:
    case PhotoStretchFrame:
    case PhotoRepeatFrame:
        if (!makeMaskImage(merge.file, maskFile))
            return false;
        break;
    case PhotoMaskFrame:
        // The grey version overwrites the rendered file, so the url set below shows the mask and
        // not the original colours.
        alphaToGrey(picture);
        if (!picture.save(merge.file, "PNG"))
            return false;
        break;
    case MaskFrame:
        brightnessToGrey(picture);
        if (!picture.save(merge.file, "PNG"))
            return false;
        break;
    case BlenderTexture:
        break;
    case CurveMorph:
    case CurveTile:
    case CurveWarp: {
        ZShape *shape = shapeOf(target);
        if (!shape)
            return false;
        // The target's curve in the source's coordinates, relative to the source's box.
        curve = mapPath(shape, source, shape->geometry()->path(), source->bbxOnSymbol().topLeft());
        // An empty path gives the effect nothing to follow, so the merge is refused while nothing
        // has changed yet.
        if (curve.isEmpty())
            return false;
        break;
    }
    }

    undo.beginMacro(kMacroText);
    switch (merge.mode) {
    case PhotoCenterFrame:
    case PhotoStretchFrame:
    case PhotoRepeatFrame: {
        undo.modifySymbolFrame(target, kPhotoFrame);
        // Read after modifySymbolFrame(), which may have replaced the frame; a pointer taken
        // before could be the old one.
        ZSymbolFrame *frame = target->frame();
        if (!frame)
            break;
        undo.modifyItemAttribute(frame, QStringLiteral("frame"), url);
        undo.modifyItemAttribute(frame, QStringLiteral("maskFrame"), QUrl::fromLocalFile(maskFile));
        if (merge.mode == PhotoCenterFrame) {
            undo.modifyItemAttribute(frame, QStringLiteral("tileMode"), -1);
        } else {
            // A fifth of the picture on each side: 200 x 100 gives 40 left and right and 20 above
            // and below, leaving the middle 120 x 60.
            const double borderX = 0.2 * picture.width();
            const double borderY = 0.2 * picture.height();
            undo.modifyItemAttribute(frame, QStringLiteral("borderLeft"), borderX);
            undo.modifyItemAttribute(frame, QStringLiteral("borderRight"), borderX);
            undo.modifyItemAttribute(frame, QStringLiteral("borderTop"), borderY);
            undo.modifyItemAttribute(frame, QStringLiteral("borderBottom"), borderY);
            undo.modifyItemAttribute(frame, QStringLiteral("tileMode"),
                                     merge.mode == PhotoStretchFrame ? 0 : 2);
        }
        undo.modifyItemAttribute(frame, QStringLiteral("sourceOrderUp"), centreOpaque);
        break;
    }
    case PhotoMaskFrame:
        // The same frame template as the photo modes, but just its mask is set; the symbol gets no
        // frame picture.
        undo.modifySymbolFrame(target, kPhotoFrame);
        if (ZSymbolFrame *frame = target->frame())
            undo.modifyItemAttribute(frame, QStringLiteral("maskFrame"), url);
        break;
    case MaskFrame:
        // A mask frame already there is kept with its other settings and merely gets the new
        // image, whereas the photo modes ask for their frame each time.
        if (!target->frame() || target->frame()->frameType() != ZSymbolFrame::FT_MaskFrame)
            undo.modifySymbolFrame(target, kMaskFrame);
        if (ZSymbolFrame *frame = target->frame())
            undo.modifyItemAttribute(frame, QStringLiteral("image"), url);
        break;
    case BlenderTexture:
        if (auto *visual = qobject_cast<Z3DVisual *>(target->visual())) {
            // Tells finishMerge() that no effect was involved.
            targetWas3D = true;
            undo.modifyItemAttribute(visual, QStringLiteral("texture"), url);
        } else if (ZSymbolEffect *effect = ensureLastEffect(target, kTextureEffect)) {
            undo.modifyItemAttribute(effect, QStringLiteral("image"), url);
        }
        break;
    case CurveMorph:
    case CurveTile:
    case CurveWarp: {
        const bool tile = merge.mode == CurveTile;
        // Added to the source, not the target.
        ZSymbolEffect *effect =
            ensureLastEffect(source, tile ? kCurveTileEffect : kCurveMorphEffect);
        if (!effect)
            break;
        if (tile) {
            // One tile per 10 units of curve length, measured in the source's coordinates, and at
            // least 5: a length of 300 gives 30, a length of 32 gives 3 and is raised to 5.
            const int count = qMax(5, int(curve.length() / 10));
            undo.modifyItemAttribute(effect, QStringLiteral("tileCount"), count);
        } else {
            // CurveMorph and CurveWarp share one effect template and differ in this attribute
            // alone.
            undo.modifyItemAttribute(effect, QStringLiteral("repeat"),
                                     merge.mode == CurveWarp ? 1 : 0);
        }
        undo.modifyItemAttribute(effect, QStringLiteral("controlPoints"), pathToBezierNodes(curve));
        break;
    }
    }
    // Reached from every case, also when a frame or effect could not be had.
    undo.endMacro();
    return true;
}

// Painting -------------------------------------------------------------------------------------

void ZSymbolMergeTool::paint(QPainter *painter)
{
    ZExplorer *view = explorer();
    ZSymbol *target = m_hoverTarget;
    if (isCurveMode(m_mode)) {
        ZShape *shape = shapeOf(target);
        // The target's curve is shown during a drag only, whereas the box outline of the other
        // modes already appears on hovering.
        if (shape && dragSource()) {
            const QPainterPath curve = mapPath(shape, this, shape->geometry()->path());
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QColor(255, 255, 255, 255), 1));
            painter->drawPath(curve);
            painter->setPen(QPen(QColor(255, 0, 0, 255), 1));
            painter->drawPath(curve);
        }
    } else if (ZAbstractSymbolElement *element = target ? target->finalDisplayElement() : nullptr) {
        const double zoom = view->pageZoomRatio();
        // Divided by the zoom because the box is in symbol units: at zoom 0.5 the 2 view pixels
        // are 4 units, at zoom 4 half a unit. A zero or non-finite zoom uses 2 units.
        const double margin =
            zoom > 0 && std::isfinite(zoom) ? kOutlineMargin / zoom : kOutlineMargin;
        const QRectF box = element->bbxOnSymbol().adjusted(-margin, -margin, margin, margin);
        // Corner by corner, so that a turned symbol gets a turned outline.
        const QPointF corners[4] = { view->mapFromItem(target, box.topLeft()),
                                     view->mapFromItem(target, box.topRight()),
                                     view->mapFromItem(target, box.bottomRight()),
                                     view->mapFromItem(target, box.bottomLeft()) };
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 0, 255), 0.5));
        for (int i = 0; i < 4; ++i)
            painter->drawLine(corners[i], corners[(i + 1) % 4]);
        painter->restore();
    }

    // The image is empty until the render has answered, so nothing is drawn before that.
    if (m_sourceImage.width() > 0 && m_sourceImage.height() > 0) {
        const int width = qMin(m_sourceImage.width(), kPreviewWidth);
        // Keeps the proportions when the width is cut to 128: 512 x 256 is drawn as 128 x 64,
        // while a narrower picture keeps its own size.
        const int height = m_sourceImage.width() > kPreviewWidth
            ? m_sourceImage.height() * kPreviewWidth / m_sourceImage.width()
            : m_sourceImage.height();
        painter->drawImage(QRect(m_cursorPos, QSize(width, height)), m_sourceImage);
    }
}
