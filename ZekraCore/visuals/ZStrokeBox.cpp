#include "visuals/ZStrokeBox.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>
#include <QtGui/private/qstroker_p.h>

#include <memory>

namespace {

// The stroker's output goes into a path, through the path's own calls, as createStroke's does.
void strokeMoveTo(qfixed x, qfixed y, void *data)
{
    static_cast<QPainterPath *>(data)->moveTo(qt_fixed_to_real(x), qt_fixed_to_real(y));
}

void strokeLineTo(qfixed x, qfixed y, void *data)
{
    static_cast<QPainterPath *>(data)->lineTo(qt_fixed_to_real(x), qt_fixed_to_real(y));
}

void strokeCubicTo(qfixed c1x, qfixed c1y, qfixed c2x, qfixed c2y, qfixed ex, qfixed ey, void *data)
{
    static_cast<QPainterPath *>(data)->cubicTo(qt_fixed_to_real(c1x), qt_fixed_to_real(c1y),
                                               qt_fixed_to_real(c2x), qt_fixed_to_real(c2y),
                                               qt_fixed_to_real(ex), qt_fixed_to_real(ey));
}

// One stroker and one stroke path per thread, both keeping their memory between strokes.
struct StrokeScratch
{
    StrokeScratch()
    {
        stroker.setMoveToHook(strokeMoveTo);
        stroker.setLineToHook(strokeLineTo);
        stroker.setCubicToHook(strokeCubicTo);
    }
    QStroker stroker;
    QPainterPath stroke;
};

// Past this many elements in or out, a stroke's memory is given back once its box is taken, so
// that one large outline does not hold memory for the rest of the thread's life.
constexpr int kKeptElements = 16384;

bool isSolid(const QPen &pen)
{
    return pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen;
}

} // namespace

namespace zstroke {

QRectF strokeBox(const QPen &pen, const QPainterPath &path)
{
    if (!isSolid(pen) || path.isEmpty())
        return QPainterPathStroker(pen).createStroke(path).boundingRect();
    thread_local std::unique_ptr<StrokeScratch> kept;
    if (!kept)
        kept = std::make_unique<StrokeScratch>();
    StrokeScratch &scratch = *kept;
    // The settings QPainterPathStroker(pen) gives its stroker, in the same order (the width
    // also sets the curve threshold).
    qreal width = pen.widthF();
    if (width <= 0)
        width = 1;
    scratch.stroker.setStrokeWidth(qt_real_to_fixed(width));
    scratch.stroker.setCapStyle(pen.capStyle());
    scratch.stroker.setJoinStyle(pen.joinStyle());
    scratch.stroker.setMiterLimit(qt_real_to_fixed(pen.miterLimit()));
    // clear() keeps the elements' memory; the path is then as a new one.
    scratch.stroke.clear();
    scratch.stroker.strokePath(path, &scratch.stroke, QTransform());
    const QRectF box = scratch.stroke.boundingRect();
    if (path.elementCount() > kKeptElements || scratch.stroke.elementCount() > kKeptElements)
        kept.reset();
    return box;
}

} // namespace zstroke
