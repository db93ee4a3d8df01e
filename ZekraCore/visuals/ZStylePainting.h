#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZPenBrushSettings.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QUrl>
#include <QtGlobal>

class QPainter;
class QPainterPath;
class ZShapeStyleData;
class ZStampRandom;

// Painting with a shape style outside the shape itself: the pen-brush stamping that styled
// shapes and saved styles share, and the painting of a saved style for the style previews.
namespace zstyle {

// The tinted stamps of one stroke, by their tint (see tintStamp); it holds at most
// kTintCacheLimit + 1 images.
using TintCache = QMap<quint64, QImage>;
constexpr int kTintCacheLimit = 32;

// The stamp of source as 32-bit ARGB (not premultiplied). A source that gives no image (no
// local file, unreadable, too large, empty) gives the built-in stamp: a black disc filling a
// 256 x 256 image, transparent white around it. multiColoured, when given, tells whether the
// visible pixels of an image read from source show more than one colour (false for the disc).
ZEKRACORE_EXPORT QImage stampImage(const QUrl &source, bool *multiColoured = nullptr);

// Stamps the pen brush along path, starting with random seeded for the stroke. A stamp every
// span / 10 units of length (at least every 0.2 units), centred on the path (moved by up to
// posOffset / 2 each way), turned with the path's tangent when isTanDirection, by angle and
// by up to angleOffset / 2 each way, brushSize wide (give or take sizeOffset / 2), tinted by
// tintStamp. Random numbers are drawn only for offsets that are not 0, per stamp in the order
// position (x, y), tint (flow, hue, saturation, lightness), size, rotation. An empty path
// stamps nothing.
ZEKRACORE_EXPORT void drawPenBrush(const ZPenBrushSettings &brush, QPainter *painter,
                                   const QPainterPath &path, ZStampRandom &random);

// One stamp in the brush's tint. The tint colour's hue, saturation and lightness move by up
// to hueOffset, satOffset and valueOffset percent each way and its alpha is scaled by the
// flow (flow moved by up to flowOffset / 2, limited to 1..100 percent); every component is
// then limited to 0..1. A single-coloured stamp takes the tint's colour, its alpha scaled by
// the tint's; a multi-coloured stamp mixes the tint into its own colours with a weight of 4/5
// of the unjittered tint's alpha and scales its alpha by the flow. Images are kept in cache
// by the values that made them, so equal stamps are tinted once per stroke.
ZEKRACORE_EXPORT QImage tintStamp(const ZPenBrushSettings &brush, const QImage &stamp,
                                  bool multiColoured, TintCache &cache, ZStampRandom &random);

// The pen brush of a saved style; a new shape's for none.
ZEKRACORE_EXPORT ZPenBrushSettings penBrushOf(const ZShapeStyleData *style);

} // namespace zstyle

// Paints the saved style along path as the previews show it: the background, then the fill
// with the pen background as outline pen, then either the pen-brush stamps or the path
// stroked with the style's pen. The pen strokes the path itself, without arrow heads. The
// painter's state is restored afterwards. Nothing for a null style or painter.
ZEKRACORE_EXPORT void paintShapeStyleTemplate(const ZShapeStyleData *style, QPainter *painter,
                                              const QPainterPath &path);
// The pen-brush stamps of the saved style along path (zstyle::drawPenBrush). random, when
// given, is the generator the stroke draws from (seeded for it); otherwise one of its own.
ZEKRACORE_EXPORT void drawTemplatePenBrush(const ZShapeStyleData *style, QPainter *painter,
                                           const QPainterPath &path,
                                           ZStampRandom *random = nullptr);
// One stamp in the saved style's tint (zstyle::tintStamp).
ZEKRACORE_EXPORT QImage tintTemplateStamp(const ZShapeStyleData *style, const QImage &stamp,
                                          bool multiColoured, zstyle::TintCache &cache,
                                          ZStampRandom &random);
