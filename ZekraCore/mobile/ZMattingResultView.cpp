/*
 * Cuts an object out of a loaded picture by strokes or a marked rectangle and keeps the outline of
 * what is left. Mouse events gather a stroke in item coordinates; on release runProcess() maps it
 * to picture pixels, applies the tool of the current mode, keeps the former state for undo and
 * traces the outline again. The edge methods change the whole picture and share the same commit.
 * Picture and outline belong together, so a step that alters the pixels must also retrace. Only
 * the last step can be undone.
 */
#include "mobile/ZMattingResultView.h"

#include "canvas/ZImageTracing.h"
#include "document/ZSymbol.h"
#include "editing/ZPathShapeSymbol.h"
#include "mobile/ZMatting.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmTerminal.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZSmartTools.h"

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QTransform>

#include <memory>

namespace {

// A rectangle counts as marked only with positive width and height.
bool isMarked(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

const QRectF kNoMark(0, 0, 0, 0);
const QRgb kTransparentWhite = qRgba(255, 255, 255, 0);

// Gives each pixel of image that is opaque in before (the same picture as image when the step
// began) the value change(x, y, pixel) returns; transparent pixels stay as they are.
template <typename Change>
void changeOpaquePixels(QImage *image, const QImage &before, Change change)
{
    const int w = image->width();
    const int h = image->height();
    for (int y = 0; y < h; ++y) {
        // Copies of a QImage share their pixels until one is written to; scanLine() detaches the
        // picture, so before keeps the old values while this loop writes.
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        const auto *old = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(old[x]) != 0)
                line[x] = change(x, y, line[x]);
        }
    }
}

// The shown rectangle of a w x h picture in a W x H item: W - 50 wide, or H - 50 high when
// the height does not fit, centred.
QRectF fitPicture(qreal itemWidth, qreal itemHeight, const QSize &picture)
{
    if (picture.isEmpty())
        return QRectF();
    // In a 450 x 300 item an 800 x 400 picture is shown 400 x 200 at (25, 50). A 400 x 400 picture
    // would be 400 high, so the height rules: 250 x 250 at (100, 25).
    qreal shownWidth = itemWidth - 50;
    qreal shownHeight = picture.height() * (itemWidth - 50) / picture.width();
    if (itemHeight < shownHeight) {
        shownHeight = itemHeight - 50;
        shownWidth = picture.width() * (itemHeight - 50) / picture.height();
    }
    if (shownWidth <= 0 || shownHeight <= 0)
        return QRectF();
    return QRectF((itemWidth - shownWidth) / 2, (itemHeight - shownHeight) / 2, shownWidth,
                  shownHeight);
}

void clearArea(QImage &image, const QPainterPath &area)
{
    QPainter painter(&image);
    // Clear mode sets the covered pixels to fully transparent whatever the brush colour is, so the
    // black below never shows.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(area, Qt::black);
}

QPainterPath closedCopy(QPainterPath path)
{
    path.closeSubpath();
    return path;
}

} // namespace

ZMattingResultView::ZMattingResultView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A Qt Quick item accepts no mouse button by default and would get no press events.
    setAcceptedMouseButtons(Qt::AllButtons);
    connect(this, &QQuickItem::widthChanged, this, &ZMattingResultView::onResize);
}

ZMattingResultView::~ZMattingResultView() = default;

void ZMattingResultView::classBegin()
{
    QQuickPaintedItem::classBegin();
}

void ZMattingResultView::componentComplete()
{
    QQuickPaintedItem::componentComplete();
}

void ZMattingResultView::setMattingMode(MattingMode mode)
{
    if (mode == m_mattingMode)
        return;
    m_mattingMode = mode;
    // A stroke drawn for the former tool must not be applied or shown with the new one.
    m_polyline.clear();
    update();
    emit mattingModeChanged();
}

void ZMattingResultView::setUseSmartMatting(bool use)
{
    if (use == m_useSmartMatting)
        return;
    m_useSmartMatting = use;
    emit useSmartMattingChanged();
}

void ZMattingResultView::setTolerence(double tolerence)
{
    if (qFuzzyCompare(tolerence, m_tolerence))
        return;
    m_tolerence = tolerence;
    emit tolerenceChanged();
}

void ZMattingResultView::setIsShape(bool isShape)
{
    if (isShape == m_isShape)
        return;
    m_isShape = isShape;
    emit isShapeChanged();
}

void ZMattingResultView::setMarkRect(const QRectF &rect)
{
    if (rect == m_markRect)
        return;
    m_markRect = rect;
    if (isMarked(rect)) {
        // False means that a signal handler destroyed the view during the run, so no member may be
        // touched any more.
        if (!runProcess())
            return;
        // The mark is used up by the run. Left in place, it would make the next stroke cut by the
        // rectangle, as a mark goes before the stroke in runProcess().
        m_markRect = kNoMark;
    }
    update();
    emit markRectChanged();
}

void ZMattingResultView::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Handlers of this signal still find the old picture; the signals at the end of reloadImage()
    // announce the new one.
    emit sourceChanged();
    reloadImage();
}

void ZMattingResultView::setRotateSource(bool rotate)
{
    if (rotate == m_rotateSource)
        return;
    // The flag is read only while a picture is loaded, so it must be set before the source; a
    // picture already shown keeps its orientation.
    m_rotateSource = rotate;
    emit rotateSourceChanged();
}

void ZMattingResultView::setEaserSize(int size)
{
    if (size == m_easerSize)
        return;
    m_easerSize = size;
    emit easerSizeChanged();
}

void ZMattingResultView::setShapeSmoothNumber(int number)
{
    if (number == m_shapeSmoothNumber)
        return;
    m_shapeSmoothNumber = number;
    // The pixels stay the same and only the outline is traced at another scale, so this is no step
    // to undo.
    retrace(false, false);
    emit shapeSmoothNumberChanged();
}

QRectF ZMattingResultView::pictureRect() const
{
    return fitPicture(width(), height(), m_image.size());
}

void ZMattingResultView::onResize()
{
    update();
}

void ZMattingResultView::process()
{
    runProcess();
}

void ZMattingResultView::setProcessing(bool processing)
{
    m_processing = processing;
    emit processingChanged();
}

bool ZMattingResultView::runProcess()
{
    // A handler of a signal sent during a run may ask for another run. It is turned away here, so
    // that the picture and the undo step are not changed halfway; true still says that the view
    // exists.
    if (m_processing)
        return true;
    // A handler of the signals below may destroy the view; nothing of it is touched then.
    QPointer<ZMattingResultView> alive(this);
    setProcessing(true);
    if (!alive)
        return false;

    const bool marked = isMarked(m_markRect);
    const QPainterPath region = runRegion(marked);
    // The region is already a copy in picture pixels, so the stroke can go, and it leaves the
    // screen even when the tool changes nothing.
    m_polyline.clear();

    // Both copies are taken before the tool runs: they show whether it changed anything and become
    // the undo state if it did.
    const QImage before = m_image;
    const QPainterPath pathBefore = m_resultPath;
    bool changed = false;
    if (!m_image.isNull() && !m_image.size().isEmpty()) {
        applyTool(region, marked);
        changed = commitStep(before, pathBefore);
        if (changed)
            retrace(false, false);
    }
    update();
    if (changed) {
        emit enableUndoChanged();
        if (!alive)
            return false;
    }
    setProcessing(false);
    return bool(alive);
}

QPainterPath ZMattingResultView::runRegion(bool marked) const
{
    QPainterPath region;
    const qreal w = m_image.width();
    const qreal h = m_image.height();
    if (marked) {
        // The mark is given in fractions of the picture: (0.25, 0.5, 0.5, 0.25) on 800 x 400
        // pixels becomes x 200, y 200, width 400, height 100.
        region.addRect(QRectF(m_markRect.x() * w, m_markRect.y() * h, m_markRect.width() * w,
                              m_markRect.height() * h));
        return region;
    }
    const QRectF shown = pictureRect();
    if (shown.isEmpty() || m_polyline.isEmpty())
        return region;
    for (int i = 0; i < m_polyline.size(); ++i) {
        const QPointF &p = m_polyline.at(i);
        // With an 800 x 400 picture shown 400 x 200 at (25, 50), the item point (225, 150) maps to
        // 800 * 200 / 400 = 400 and 400 * 100 / 200 = 200. Points beside the shown picture map
        // outside its pixels.
        const QPointF mapped(w * (p.x() - shown.left()) / shown.width(),
                             h * (p.y() - shown.top()) / shown.height());
        if (i == 0)
            region.moveTo(mapped);
        else
            region.lineTo(mapped);
    }
    return region;
}

void ZMattingResultView::applyTool(const QPainterPath &region, bool marked)
{
    const QRectF bounds = region.boundingRect();
    // A region without area (a tap, a straight stroke) cuts nothing out: clearing "everything
    // outside" it would empty the picture.
    const bool hasArea = bounds.width() > 0 && bounds.height() > 0;
    // A mark goes before the mode: it is cut out with grab-cut, never inverted, even while the
    // eraser or the hole patcher is chosen.
    if (m_mattingMode == CurveMatting || m_mattingMode == EaserMatting || marked) {
        if (!hasArea)
            return;
        if (m_useSmartMatting || marked) {
            QPainterPath outline = region;
            const bool invert = m_mattingMode == EaserMatting && !marked;
            // The outline that comes back is dropped, as runProcess() traces the changed picture
            // itself. When the cut fails the picture is unchanged, and commitStep() then sees no
            // step.
            mattingImageByGrabcut(m_image, outline, invert, false, 1);
        } else if (m_mattingMode == EaserMatting) {
            clearArea(m_image, closedCopy(region));
        } else {
            // To keep the inside of the stroke, everything else is cleared: the whole picture's
            // rectangle less the closed region.
            QPainterPath outside;
            outside.addRect(QRectF(QPointF(0, 0), QSizeF(m_image.size())));
            clearArea(m_image, outside.subtracted(closedCopy(region)));
        }
    } else if (m_mattingMode == CurveEaser) {
        if (region.elementCount() == 0)
            return;
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, m_easerSize, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // A tap gives a path of one element, which has no line to stroke; as a point, the round
        // cap turns it into a dot as wide as the eraser.
        if (region.elementCount() == 1)
            painter.drawPoint(region.elementAt(0));
        else
            painter.drawPath(region);
    } else if (m_mattingMode == PatchHole) {
        if (hasArea)
            patchHole(region);
    }
}

void ZMattingResultView::patchHole(const QPainterPath &region)
{
    const int w = m_image.width();
    const int h = m_image.height();
    // The mask answers for each pixel whether it lies in the region: the fill makes those pixels
    // opaque and leaves the others at alpha 0.
    QImage mask(m_image.size(), QImage::Format_ARGB32);
    mask.fill(kTransparentWhite);
    {
        QPainter painter(&mask);
        painter.fillPath(closedCopy(region), Qt::black);
    }
    const QRectF box = region.boundingRect();
    // The outermost rows and columns are left out, so the four neighbours read below always lie
    // inside the picture. A picture under 3 pixels wide or high has no such area.
    const QRect area = QRect(int(box.x()), int(box.y()), int(box.width()), int(box.height()))
                           .intersected(QRect(1, 1, w - 2, h - 2));
    if (area.isEmpty())
        return;
    for (int y = area.top(); y < area.bottom(); ++y) {
        const auto *maskLine = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = area.left(); x < area.right(); ++x) {
            if (qAlpha(maskLine[x]) == 0)
                continue;
            auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            if (qAlpha(line[x]) == 255)
                continue;
            // The picture is filled in place, row by row from the left, so a pixel filled a moment
            // ago counts as an opaque neighbour of the next. In this way the colour spreads right
            // and down through a hole wider than one pixel.
            const QRgb neighbours[4] = {
                line[x - 1], line[x + 1],
                reinterpret_cast<const QRgb *>(m_image.constScanLine(y - 1))[x],
                reinterpret_cast<const QRgb *>(m_image.constScanLine(y + 1))[x]
            };
            int count = 0;
            int red = 0;
            int green = 0;
            int blue = 0;
            for (QRgb n : neighbours) {
                if (qAlpha(n) != 255)
                    continue;
                ++count;
                red += qRed(n);
                green += qGreen(n);
                blue += qBlue(n);
            }
            // The mean runs over the opaque neighbours alone: reds of 100 and 200 give 150. A
            // pixel without any stays as it is, which also avoids a division by zero.
            if (count > 0)
                line[x] = qRgba(red / count, green / count, blue / count, 255);
        }
    }
}

bool ZMattingResultView::commitStep(const QImage &before, const QPainterPath &pathBefore)
{
    // The pixels are compared, not the outlines. A step that changed none gets its old outline
    // back and leaves the earlier undo step in place.
    if (m_image == before) {
        m_resultPath = pathBefore;
        return false;
    }
    m_undoImage = before;
    m_undoPath = pathBefore;
    return true;
}

bool ZMattingResultView::finishStep(const QImage &before, const QPainterPath &pathBefore,
                                    bool traced)
{
    if (!commitStep(before, pathBefore)) {
        // The outline traced for the change is put back.
        if (traced)
            emit resultChanged();
        return false;
    }
    // A caller that has traced already passes true, as tracing at the reduced scale here would
    // replace its full-resolution outline.
    if (!traced)
        retrace(false, false);
    update();
    emit enableUndoChanged();
    return true;
}

void ZMattingResultView::retrace(bool crop, bool fullResolution)
{
    QPainterPath path;
    const int w = m_image.width();
    const int h = m_image.height();
    const int scaledWidth = m_shapeSmoothNumber > 1 ? w / m_shapeSmoothNumber : w;
    const int scaledHeight = m_shapeSmoothNumber > 1 ? h / m_shapeSmoothNumber : h;
    // A picture smaller than the smooth number would shrink to nothing, so it is traced at full
    // size instead.
    if (!fullResolution && m_shapeSmoothNumber > 1 && scaledWidth > 0 && scaledHeight > 0) {
        const QImage scaled = m_image.scaled(scaledWidth, scaledHeight, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
        // The factor comes from the rounded size, not from the smooth number: 1000 pixels at 3
        // shrink to 333, and 1000 / 333 maps the outline back onto the full width, where 3 would
        // end at 999.
        path = QTransform::fromScale(qreal(w) / scaledWidth, qreal(h) / scaledHeight)
                   .map(traceImageToPath(scaled, 0));
    } else if (!m_image.isNull()) {
        path = traceImageToPath(m_image, 0);
    }

    if (crop && !m_image.isNull()) {
        const QRect box = opaqueBounds(m_image);
        // A box of one column or one row keeps the picture as it is.
        if (box.width() > 1 && box.height() > 1) {
            m_image = m_image.copy(box);
            // The outline was traced before the crop and has to move with it: a box starting at
            // (10, 20) shifts it by (-10, -20).
            path.translate(-box.left(), -box.top());
        }
    }
    m_resultPath = path;
    emit resultChanged();
}

void ZMattingResultView::reloadImage()
{
    QString path;
    // A plain path without a scheme is accepted besides file URLs. Any other scheme leaves the
    // path empty and so ends in an empty picture with a warning.
    if (m_source.isLocalFile())
        path = m_source.toLocalFile();
    else if (m_source.scheme().isEmpty())
        path = m_source.path();
    QImage read;
    if (!path.isEmpty())
        read.load(path);
    if (!read.isNull() && m_rotateSource) {
        qDebug() << "Rotate 90";
        read = read.transformed(QTransform().rotate(90), Qt::FastTransformation);
    }
    m_image = QImage();
    if (!read.isNull()) {
        // Whatever format the file had, the picture is redrawn as 32-bit ARGB, because the pixel
        // loops read its lines as QRgb and the tools need an alpha channel.
        m_image = QImage(read.size(), QImage::Format_ARGB32);
        m_image.fill(kTransparentWhite);
        QPainter painter(&m_image);
        painter.drawImage(0, 0, read);
    } else if (!m_source.isEmpty()) {
        qWarning() << "the picture to cut out cannot be read:" << m_source.toString();
    }
    m_resultPath = QPainterPath();
    m_polyline.clear();
    showWithoutUndo();
}

void ZMattingResultView::undo()
{
    if (m_undoImage.isNull())
        return;
    m_image = m_undoImage;
    m_resultPath = m_undoPath;
    showWithoutUndo();
}

void ZMattingResultView::showWithoutUndo()
{
    // Used after a load and after an undo: in both cases the kept state no longer precedes the
    // picture shown, so a second undo in a row does nothing.
    m_undoImage = QImage();
    m_undoPath = QPainterPath();
    update();
    emit resultChanged();
    emit enableUndoChanged();
    emit resultSizeChanged();
}

void ZMattingResultView::softEdge()
{
    if (m_image.isNull())
        return;
    const QImage before = m_image;
    const QPainterPath pathBefore = m_resultPath;
    const int lastX = m_image.width() - 1;
    const int lastY = m_image.height() - 1;
    changeOpaquePixels(&m_image, before, [&before, lastX, lastY](int x, int y, QRgb pixel) {
        int sum = 0;
        // The alphas are read from the old picture; reading the changed one would carry the
        // softening on from pixel to pixel.
        for (int ny = qMax(0, y - 1); ny <= qMin(lastY, y + 1); ++ny) {
            const auto *old = reinterpret_cast<const QRgb *>(before.constScanLine(ny));
            for (int nx = qMax(0, x - 1); nx <= qMin(lastX, x + 1); ++nx)
                sum += qAlpha(old[nx]);
        }
        // The divisor stays 9 at the border too, so places outside the picture count as
        // transparent: a corner of a fully opaque picture gets 4 * 255 / 9 = 113, an inner pixel
        // keeps 255.
        return qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), sum / 9);
    });
    finishStep(before, pathBefore, false);
}

void ZMattingResultView::easerEdge()
{
    if (m_image.isNull())
        return;
    const QImage before = m_image;
    const QPainterPath pathBefore = m_resultPath;
    const int w = m_image.width();
    const int h = m_image.height();
    // Places outside the picture count as transparent, so opaque pixels on its border are removed
    // as edge pixels. Testing the old picture limits each call to one layer of pixels.
    const auto opaqueBefore = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
            qAlpha(reinterpret_cast<const QRgb *>(before.constScanLine(y))[x]) != 0;
    };
    changeOpaquePixels(&m_image, before, [&opaqueBefore](int x, int y, QRgb pixel) {
        const int count = int(opaqueBefore(x, y - 1)) + int(opaqueBefore(x - 1, y)) +
            int(opaqueBefore(x + 1, y)) + int(opaqueBefore(x, y + 1));
        return count < 4 ? kTransparentWhite : pixel;
    });
    finishStep(before, pathBefore, false);
}

void ZMattingResultView::easerTransparent()
{
    if (m_image.isNull())
        return;
    const QImage before = m_image;
    const QPainterPath pathBefore = m_resultPath;
    // Tracing and cropping come first here, because the crop is the change itself; finishStep() is
    // told so and does not trace again.
    retrace(true, true);
    if (finishStep(before, pathBefore, true))
        emit resultSizeChanged();
}

QUrl ZMattingResultView::getResultImageUrl()
{
    if (m_image.isNull() || m_image.size().isEmpty())
        return QUrl();
    // The temporary folder is the core's; a terminal made here only names the file.
    std::unique_ptr<ZTmTerminal> scratch;
    // The client's own terminal is used when there is one; otherwise a temporary one lives until
    // this method returns.
    ZTmTerminal *terminal = g_mobileClient.data();
    if (!terminal) {
        scratch = std::make_unique<ZTmTerminal>();
        terminal = scratch.get();
    }
    const QString path = terminal->createTempFilePath(QStringLiteral(".png"));
    if (path.isEmpty())
        return QUrl();
    // The cut-out is what is handed on: the picture trimmed to its opaque part (the whole
    // picture when nothing of it is opaque).
    const QRect box = opaqueBounds(m_image);
    // The trimmed picture is a copy, so the view keeps its size and its undo step.
    const QImage result = box.isEmpty() ? m_image : m_image.copy(box);
    if (!result.save(path, "PNG", 100)) {
        qWarning() << "the cut-out picture cannot be written:" << path;
        QFile::remove(path);
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

void ZMattingResultView::tmAddShape()
{
    // The desktop draws nothing for an empty outline and drops it.
    if (!g_mobileClient || m_resultPath.isEmpty())
        return;
    g_mobileClient->cmdCreateShape(m_resultPath);
}

void ZMattingResultView::collectShapeToSymbol()
{
    // The core must be valid before resource() is used further down.
    if (!m_isShape || m_resultPath.isEmpty() || !zekraValid())
        return;
    std::unique_ptr<ZSymbol> symbol(makePathShapeSymbol(m_resultPath, QColor(0, 0, 255, 255)));
    if (!symbol) {
        qWarning() << "the shape group gives no path shape; the cut-out is not collected";
        return;
    }
    // The symbol is lent to the call and deleted when this method returns.
    resource().collectSymbol(symbol.get(), QStringLiteral("MattingShape"),
                             resource().favoritySymbolPackageGuid(), QString());
}

void ZMattingResultView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shown = pictureRect();
    if (!shown.isEmpty())
        painter->drawImage(shown, m_image);
    if (m_mattingMode != InitMatting && !m_polyline.isEmpty()) {
        // The eraser's line is as wide as its size setting; the other tools show a thin line of 5.
        const int penWidth = m_mattingMode == CurveEaser ? m_easerSize : 5;
        painter->setPen(
            QPen(QColor(255, 0, 0), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(m_polyline);
    }
    painter->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(0, 0, width() - 1, height() - 1));
}

void ZMattingResultView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this item receive the moves and the release that follow; an
    // ignored press would go to an item below.
    event->accept();
    if (m_mattingMode == InitMatting)
        return;
    m_polyline.clear();
    m_polyline.append(event->localPos());
    update();
}

void ZMattingResultView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_mattingMode == InitMatting)
        return;
    m_polyline.append(event->localPos());
    update();
}

void ZMattingResultView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_mattingMode == InitMatting)
        return;
    // This has to stay the last statement, since a handler of the run's signals may have destroyed
    // the view.
    process();
}
