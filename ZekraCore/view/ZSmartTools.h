#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>

class QQuickItem;
class ZSymbol;

// What the smart creators share: the screen grab of a tool's area, the foreground found by
// thresholding, the traced shape symbol and the cut-out picture files.

// --- Screen grab ---
// A grab of globalRect (screen coordinates, whole pixels) of the desktop, made for item; a null
// image when nothing can be grabbed.
using ZScreenGrabber = std::function<QImage(QQuickItem *item, const QRect &globalRect)>;
// Replaces the grabber of the smart creators (tests inject pictures); an empty function puts
// the default back.
ZEKRACORE_EXPORT void setScreenGrabber(const ZScreenGrabber &grabber);
// The default grabber: the rectangle of the primary screen's desktop (X11). Where the display
// server gives no desktop image, item's own window is grabbed and cropped to the rectangle: the
// same pixels wherever nothing covers the window.
ZEKRACORE_EXPORT QImage defaultScreenGrab(QQuickItem *item, const QRect &globalRect);
// What the screen shows of item's rectangle (0, 0, width, height), through the grabber, as an
// ARGB32 image of item's size in whole pixels (a grab of another size, as on screens with a
// scale factor, is scaled to it). A null image without window, with an empty item or when
// the grab is null or empty.
ZEKRACORE_EXPORT QImage grabItemArea(QQuickItem *item);

// --- Foreground by threshold ---
// One byte per pixel of image (row by row), 1 for the foreground and 0 for the background: the
// grey values (R + G + B) x A / 765 are split into two classes by Otsu's threshold, and the
// class of most of the first row's pixels is the background. Empty for an image without
// pixels or when the threshold fails.
ZEKRACORE_EXPORT QByteArray foregroundByThreshold(const QImage &image);
// The index of the colour of colours nearest (Euclidean RGB distance) to the average colour
// of the foreground of the picture in file; -1 when the picture has no pixels or colours is
// empty.
ZEKRACORE_EXPORT int matchForegroundColour(const QString &file, const QList<QColor> &colours);

// --- Results ---
// A path shape symbol of the outline path (in tool's coordinates) on the design page: the
// built-in shape group visual with the outline, fill (128, 200, 200), line width 0, named by
// the page as a new shape ("形状3"), added as one undo step. Null, with nothing added, without
// design page, for an empty path or when the visual is not a style shape with a path geometry.
ZEKRACORE_EXPORT ZSymbol *addTracedShapeSymbol(QQuickItem *tool, const QPainterPath &path);
// The smallest rectangle holding every pixel of image whose alpha is not 0 (both ends
// included); empty when there is none.
ZEKRACORE_EXPORT QRect opaqueBounds(const QImage &image);
// Writes picture as a new PNG file in the engine's temporary folder, named by the clock's
// local time "yyyy_MM_dd_hh_mm_ss_zzz.png"; a name that is taken gets "_1", "_2", ... The
// file is created exclusively, so no other file is replaced. An empty url when nothing was
// written (a partly written file is removed).
ZEKRACORE_EXPORT QUrl writeCutoutPicture(const QImage &picture);
// Replaces the clock that names cut-out pictures; an empty function puts the system clock
// back.
ZEKRACORE_EXPORT void setCutoutClock(const std::function<QDateTime()> &clock);
// Drops the picture file at point (tool coordinates) on the design page as an image symbol
// (the clipboard's drop, one undo step) and returns the symbol it added, or null.
ZEKRACORE_EXPORT ZSymbol *dropCutoutPicture(QQuickItem *tool, const QPointF &point,
                                            const QUrl &file);
