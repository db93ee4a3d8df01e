#pragma once

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>

class QPointF;
class ZPage;
class ZStage;
class ZSymbol;

// For tests of the operations that render a symbol to a picture file and act on the render's
// answer: the files the renders have written, and picture symbols to render.
namespace ZTestRenders {

// The PNG files in the core's temporary folder, where a render writes its picture; a file
// claimed by a render is gone once its answer has been handled and nothing kept it.
QSet<QString> temporaryPictures();

// A rectangle of the library's rectangle shape (a render draws a copy of its symbol, which only
// the library's templates give) covering rect of page with square corners, filled with fill and
// outlined with pen, named name when it is not empty; it goes on top of the page's symbols (z
// one above their count). Null when the template is missing.
ZSymbol *addLibraryRectangle(ZPage *page, const QRectF &rect, const QBrush &fill, const QPen &pen,
                             const QString &name = QString());

// A picture symbol (the library's picture template) covering rect of page, showing image saved
// to path; it goes on top of the page's symbols. Null when the picture cannot be saved or the
// template is missing.
ZSymbol *addPicture(ZPage *page, const QImage &image, const QString &path, const QRectF &rect);

// A symbol holding a new visual of the template guid, made with args, at position on stage,
// on top of its symbols. Null when the template makes no visual.
ZSymbol *addVisual(ZStage *stage, const QString &guid, const QVariantMap &args,
                   const QPointF &position);

} // namespace ZTestRenders
