/*
 * Turns a tool's area of the screen into pixels and carries results back to the design page as
 * symbols. A grab is fitted to the item's size in whole pixels, so one pixel stands for one unit
 * of tool coordinates, and outlines or points in those coordinates are mapped to the page just
 * before a symbol is made. The state kept here is two replaceable functions, the grabber and the
 * clock, where an empty one means the default. The page, the editing service and the picture
 * analysis are looked up at each call, and a missing one ends it with an empty result.
 */
#include "view/ZSmartTools.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZTimeNamedFile.h"
#include "runtime/ZekraCore.h"
#include "view/ZPictureAnalysis.h"
#include "view/ZToolEditing.h"
#include "visuals/ZEditHistory.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

// Built at the first call, so a setter that runs during static initialisation still finds a
// constructed object.
ZScreenGrabber &screenGrabber()
{
    static ZScreenGrabber grabber;
    return grabber;
}

std::function<QDateTime()> &cutoutClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

const QColor kShapeFill(128, 200, 200, 255);

} // namespace

// --- Screen grab ------------------------------------------------------------------------------

void setScreenGrabber(const ZScreenGrabber &grabber)
{
    screenGrabber() = grabber;
}

QImage defaultScreenGrab(QQuickItem *item, const QRect &globalRect)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QImage desktop = screen
                                   ->grabWindow(0, globalRect.x(), globalRect.y(),
                                                globalRect.width(), globalRect.height())
                                   .toImage();
        if (!desktop.isNull() && desktop.width() > 0 && desktop.height() > 0)
            return desktop;
    }
    if (!window)
        return QImage();
    // The window's own picture, cropped to the rectangle in device pixels.
    const QImage whole = window->grabWindow();
    if (whole.isNull())
        return QImage();
    // With the window at (100, 50), a ratio of 2 and a wanted rectangle at (110, 70) of 50 x 30,
    // the window-relative rectangle is (10, 20) and the crop is taken at (20, 40) with 100 x 60
    // device pixels.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const qreal ratio = whole.devicePixelRatio() > 0 ? whole.devicePixelRatio() : 1.0;
    const QRectF inWindow = QRectF(globalRect.translated(-origin));
    const QRect device(int(std::floor(inWindow.x() * ratio)), int(std::floor(inWindow.y() * ratio)),
                       int(std::ceil(inWindow.width() * ratio)),
                       int(std::ceil(inWindow.height() * ratio)));
    QImage cropped = whole.copy(device);
    // The copy inherits the window picture's ratio; at 1 its size reads as plain pixels.
    cropped.setDevicePixelRatio(1.0);
    return cropped;
}

QImage grabItemArea(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return QImage();
    const int width = int(item->width());
    const int height = int(item->height());
    if (width <= 0 || height <= 0)
        return QImage();
    const QPointF sceneOrigin = item->mapToScene(QPointF(0, 0));
    const QPoint origin = window->mapToGlobal(
        QPoint(int(std::trunc(sceneOrigin.x())), int(std::trunc(sceneOrigin.y()))));
    const QRect globalRect(origin, QSize(width, height));
    const ZScreenGrabber &grabber = screenGrabber();
    QImage grab = grabber ? grabber(item, globalRect) : defaultScreenGrab(item, globalRect);
    if (grab.isNull() || grab.width() <= 0 || grab.height() <= 0)
        return QImage();
    grab = grab.convertToFormat(QImage::Format_ARGB32);
    // At a scale factor of 2, an 800 x 600 item may yield 1600 x 1200 pixels. The aspect is
    // ignored because both sides must match the item exactly for pixel positions to serve as tool
    // coordinates.
    if (grab.size() != QSize(width, height))
        grab = grab.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    grab.setDevicePixelRatio(1.0);
    return grab;
}

// --- Foreground by threshold ------------------------------------------------------------------

QByteArray foregroundByThreshold(const QImage &image)
{
    // Without an installed analysis the mask is empty, which matchForegroundColour answers with
    // -1.
    ZPictureAnalysis *analysis = ZPictureAnalysis::installed();
    return analysis ? analysis->foregroundByThreshold(image) : QByteArray();
}

int matchForegroundColour(const QString &file, const QList<QColor> &colours)
{
    const QImage image(file);
    if (image.width() <= 0 || image.height() <= 0 || colours.isEmpty())
        return -1;
    // The pixels are read as QRgb below, which needs 32 bits per pixel whatever format the file
    // had.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QByteArray foreground = foregroundByThreshold(pixels);
    if (foreground.isEmpty())
        return -1;
    double red = 0;
    double green = 0;
    double blue = 0;
    qint64 count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        // The mask has no padding between rows, so row y starts at y x width. The product is made
        // in qsizetype so that it cannot overflow int on a large picture.
        const char *mask = foreground.constData() + qsizetype(y) * pixels.width();
        for (int x = 0; x < pixels.width(); ++x) {
            if (!mask[x])
                continue;
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
            ++count;
        }
    }
    // When the mask marks no pixel the averages stay 0, and the colour nearest to black is chosen.
    if (count > 0) {
        red /= count;
        green /= count;
        blue /= count;
    }
    int best = -1;
    // Larger than any RGB distance, which is at most about 442 (black to white), so the first
    // colour is always taken.
    double bestDistance = 1e8;
    for (int i = 0; i < colours.size(); ++i) {
        const QColor &c = colours.at(i);
        const double distance =
            std::sqrt(std::pow(c.red() - red, 2) + std::pow(c.green() - green, 2) +
                      std::pow(c.blue() - blue, 2));
        // Strictly less: of two equally near colours the one with the lower index wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// --- Results ----------------------------------------------------------------------------------

ZSymbol *addTracedShapeSymbol(QQuickItem *tool, const QPainterPath &path)
{
    ZDesignSelection *design = ZDesignSelection::installed();
    ZPage *page = design ? design->designPage() : nullptr;
    ZToolEditing *editing = ZToolEditing::installed();
    if (!tool || !page || !editing || path.isEmpty())
        return nullptr;
    // The elements are moved in place on a copy, which keeps their types. Curve control points are
    // elements too, so a shift, scale or turn between tool and page carries curves over as well as
    // lines.
    QPainterPath outline = path;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF mapped = page->mapFromItem(tool, QPointF(e.x, e.y));
        outline.setElementPositionAt(i, mapped.x(), mapped.y());
    }
    // The symbol is made before the history is touched, so a failure here leaves no undo step.
    ZSymbol *symbol = editing->makePathShapeSymbol(outline, kShapeFill);
    if (!symbol)
        return nullptr;
    ZEditHistory::current().addSymbol(page, symbol);
    return symbol;
}

QRect opaqueBounds(const QImage &image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return QRect();
    const QImage pixels = image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inside out, so the first pixel that is not fully transparent sets all four.
    // A right edge still at -1 after the scan means that there was none.
    int left = pixels.width();
    int top = pixels.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    // The two-corner constructor counts both corners: columns 3 to 5 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void setCutoutClock(const std::function<QDateTime()> &clock)
{
    cutoutClock() = clock;
}

QUrl writeCutoutPicture(const QImage &picture)
{
    if (picture.isNull() || !g_engine)
        return QUrl();
    const std::function<QDateTime()> &clock = cutoutClock();
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QString path = claimTimeNamedFile(g_engine->tempPath(), QStringLiteral("png"), now);
    if (path.isEmpty()) {
        qWarning() << "cannot create the cut-out picture in" << g_engine->tempPath();
        return QUrl();
    }
    QFile file(path);
    // The flush is part of the test because buffered bytes may fail to reach the disk only then,
    // after save has reported success.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.flush()) {
        qWarning() << "cannot write the cut-out picture" << path;
        // QFile closes an open file before it removes it, so this serves a failed open and a
        // failed write alike.
        file.remove();
        return QUrl();
    }
    file.close();
    return QUrl::fromLocalFile(path);
}

ZSymbol *dropCutoutPicture(QQuickItem *tool, const QPointF &point, const QUrl &file)
{
    ZDesignSelection *design = ZDesignSelection::installed();
    ZPage *page = design ? design->designPage() : nullptr;
    ZToolEditing *editing = ZToolEditing::installed();
    if (!tool || !page || !editing || file.isEmpty())
        return nullptr;
    // The symbol is found by comparing the children before and after the drop, so this list has to
    // be taken first.
    const QList<ZSymbol *> before = page->symbolChildren();
    editing->dropUrls(page->mapFromItem(tool, point), { file });
    // The new symbol is the last child that was not there before the drop; a drop that added
    // nothing selects nothing.
    const QList<ZSymbol *> after = page->symbolChildren();
    const QSet<ZSymbol *> known(before.cbegin(), before.cend());
    // Walked from the end, so when several children are new the last one is returned.
    for (auto it = after.crbegin(); it != after.crend(); ++it) {
        if (!known.contains(*it))
            return *it;
    }
    return nullptr;
}
