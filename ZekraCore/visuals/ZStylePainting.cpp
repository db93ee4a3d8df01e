/*
 * Draws a stroke as a row of tinted stamp images along a path, and paints a saved style for
 * previews. drawPenBrush() loads the stamp once, then walks the path; at each step it draws the
 * jitters, gets a tinted copy from tintStamp() and paints it. The copies live in a cache that
 * lasts for one stroke. All jitters come from one generator seeded at the start of the stroke, so
 * the order in which numbers are drawn is part of how a stroke looks. The template functions at
 * the end feed a saved style's settings into the same code.
 */
#include "visuals/ZStylePainting.h"

#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStampRandom.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace {

constexpr int kDiscSide = 256;

// A random number turned into a jitter of offset: (r / 32767 - 0.5) * offset, spread evenly
// over half the offset each way.
double jitter(ZStampRandom &random, double offset)
{
    // With offset 10, a random 0 gives -5 and a random kMax gives +5.
    return (double(random.next()) / ZStampRandom::kMax - 0.5) * offset;
}

// The same, truncated to a whole number as the size, rotation and flow jitters are.
int wholeJitter(ZStampRandom &random, int offset)
{
    // Truncation goes towards zero: offset 5 gives -2..2, and offset 1 gives 0 every time, though
    // it still uses up a random number.
    return int(jitter(random, offset));
}

QImage discStamp()
{
    // Only the disc's alpha, with its antialiased rim, reaches the page: it counts as
    // single-coloured, and for such stamps tintStamp() replaces the colour of every pixel.
    QImage disc(kDiscSide, kDiscSide, QImage::Format_ARGB32);
    disc.fill(QColor(255, 255, 255, 0));
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawEllipse(QRectF(0, 0, kDiscSide, kDiscSide));
    return disc;
}

// The stamp with every pixel passed through the channel tables (0..255 each).
QImage rewritePixels(const QImage &stamp, const int (&blue)[256], const int (&green)[256],
                     const int (&red)[256], const int (&alpha)[256])
{
    // Needs a Format_ARGB32 stamp: the lines are read as QRgb, and the tables expect channels that
    // are not premultiplied. Working on a copy leaves the stamp unchanged for the next tint.
    QImage tinted = stamp.copy();
    for (int y = 0; y < tinted.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(red[qRed(pixel)], green[qGreen(pixel)], blue[qBlue(pixel)],
                            alpha[qAlpha(pixel)]);
        }
    }
    return tinted;
}

} // namespace

namespace zstyle {

QImage stampImage(const QUrl &source, bool *multiColoured)
{
    // Set before the early return below, so that the disc reports false.
    if (multiColoured)
        *multiColoured = false;
    const QImage image = ZStyleShape::readStyleImage(source);
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return discStamp();
    if (multiColoured)
        *multiColoured = ZStyleShape::isMultiColoured(image);
    // The tint rewrites pixels as 32-bit values with the bytes blue, green, red, alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

void drawPenBrush(const ZPenBrushSettings &brush, QPainter *painter, const QPainterPath &path,
                  ZStampRandom &random)
{
    // The fixed seed makes each repaint of the same path and brush place and tint its stamps
    // alike. Seeding comes before the check, so the generator is reset even when nothing is drawn.
    random.seed(ZStampRandom::kStrokeSeed);
    if (!painter || path.elementCount() == 0)
        return;
    bool multiColoured = false;
    const QImage stamp = stampImage(brush.source, &multiColoured);
    const double length = path.length();
    // Span 5 gives a step of 0.5; span 1 would give 0.1 and is raised to 0.2. Without the lower
    // bound, span 0 would never advance along the path.
    const double step = qMax(brush.span * 0.1, 0.2);
    TintCache cache;

    const QTransform saved = painter->worldTransform();
    // Positions are computed from the stamp's index, so rounding does not add up along
    // long paths.
    for (qint64 index = 0;; ++index) {
        const double distance = double(index) * step;
        // Written as a negation so that a length that is not a number ends the loop too. The first
        // stamp sits at distance 0.
        if (!(distance <= length))
            break;
        const double percent = path.percentAtLength(distance);
        // QPainterPath measures angles counter-clockwise, while the rotation below turns clockwise
        // on the screen, hence the minus sign.
        const double tangent = brush.isTanDirection ? -path.angleAtPercent(percent) : 0.0;
        QPointF point = path.pointAtPercent(percent);
        if (brush.posOffset != 0) {
            // With posOffset 10 the remainder is 0..9, so each coordinate moves by -5..+4.
            const double half = brush.posOffset * 0.5;
            point.setX(random.next() % brush.posOffset + point.x() - half);
            point.setY(random.next() % brush.posOffset + point.y() - half);
        }
        const QImage tinted = tintStamp(brush, stamp, multiColoured, cache, random);
        const int sizeJitter = brush.sizeOffset != 0 ? wholeJitter(random, brush.sizeOffset) : 0;
        const int angleJitter = brush.angleOffset != 0 ? wholeJitter(random, brush.angleOffset) : 0;

        // Brush size 64 on the 256-pixel disc gives a scale of 0.25. The height follows the same
        // factor, so the stamp keeps its proportions.
        const double scale = (double(brush.brushSize) + sizeJitter) / stamp.width();
        // Whole degrees; taken modulo 360 so that no angle leaves the int range.
        const double degrees =
            std::fmod(std::trunc(double(brush.angle) + tangent + angleJitter), 360.0);
        // QTransform applies the last call first: the stamp is turned, then scaled, then moved to
        // its point, and after that the painter's own transform applies.
        QTransform matrix;
        matrix.translate(point.x(), point.y());
        matrix.scale(scale, scale);
        matrix.rotate(degrees);
        painter->setWorldTransform(matrix * saved);
        // Half the size is subtracted so that the image's centre lies on the origin and the stamp
        // turns about it.
        painter->drawImage(QPointF(-(tinted.width() / 2), -(tinted.height() / 2)), tinted);
        painter->setWorldTransform(saved);
    }
}

QImage tintStamp(const ZPenBrushSettings &brush, const QImage &stamp, bool multiColoured,
                 TintCache &cache, ZStampRandom &random)
{
    // All the random draws come before the cache is consulted, so a hit and a miss use up the same
    // numbers and the later stamps do not depend on the cache.
    const int flowJitter = brush.flowOffset != 0 ? wholeJitter(random, brush.flowOffset) : 0;
    // The factor 0.01 turns percent into the 0..1 range of the component: hueOffset 20 moves the
    // hue by at most 0.1 either way.
    const double hueJitter = brush.hueOffset != 0 ? jitter(random, brush.hueOffset) * 0.01 : 0.0;
    const double satJitter = brush.satOffset != 0 ? jitter(random, brush.satOffset) * 0.01 : 0.0;
    const double lightJitter =
        brush.valueOffset != 0 ? jitter(random, brush.valueOffset) * 0.01 : 0.0;
    // Flow 90 with a jitter of +20 makes 110 and is limited to 100. The sum is made in 64 bits so
    // that extreme settings cannot overflow.
    const double flow = qBound<qint64>(1, qint64(brush.flow) + flowJitter, 100) / 100.0;

    const QColor hsl = brush.color.toHsl();
    // An achromatic colour reports hue -1; any hue serves it.
    const double hue = qBound(0.0, qMax(hsl.hslHueF(), 0.0) + hueJitter, 1.0);
    const double saturation = qBound(0.0, hsl.hslSaturationF() + satJitter, 1.0);
    const double lightness = qBound(0.0, hsl.lightnessF() + lightJitter, 1.0);
    const double alpha = qBound(0.0, hsl.alphaF() * flow, 1.0);
    const QColor tint = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    const int tintAlpha = tint.alpha();
    // An opaque brush colour gives 204 of 255. A stamp's red of 100 under a tint red of 200 then
    // becomes (204 * 200 + 100 * 51) / 255 = 180.
    const int mixWeight = (4 * brush.color.alpha()) / 5;
    const int flowAlpha = int(flow * 255);

    // The key uses the tint after rounding to 8 bits per channel, so jitters that round to the
    // same colour share one image.
    const QRgb keyColour =
        qRgba(tint.red(), tint.green(), tint.blue(), multiColoured ? mixWeight : tintAlpha);
    // A multi-coloured stamp's alpha follows the flow, which the colour does not show.
    const quint64 key = quint64(keyColour) | (multiColoured ? quint64(flowAlpha) << 32 : 0);
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd())
        return cached.value();

    int blue[256];
    int green[256];
    int red[256];
    int alphaTable[256];
    for (int v = 0; v < 256; ++v) {
        if (multiColoured) {
            blue[v] = (mixWeight * tint.blue() + v * (255 - mixWeight)) / 255;
            green[v] = (mixWeight * tint.green() + v * (255 - mixWeight)) / 255;
            red[v] = (mixWeight * tint.red() + v * (255 - mixWeight)) / 255;
            alphaTable[v] = v * flowAlpha / 255;
        } else {
            blue[v] = tint.blue();
            green[v] = tint.green();
            red[v] = tint.red();
            alphaTable[v] = v * tintAlpha / 255;
        }
    }
    const QImage source = stamp.format() == QImage::Format_ARGB32
        ? stamp
        : stamp.convertToFormat(QImage::Format_ARGB32);
    const QImage tinted = rewritePixels(source, blue, green, red, alphaTable);
    // Drops the entries with the smallest keys, not the oldest ones; the stroke looks the same
    // either way, since a dropped tint is simply made again.
    while (cache.size() > kTintCacheLimit)
        cache.erase(cache.begin());
    cache.insert(key, tinted);
    return tinted;
}

ZPenBrushSettings penBrushOf(const ZShapeStyleData *style)
{
    return style ? style->penBrushSettings() : ZPenBrushSettings::forNewShape();
}

} // namespace zstyle

void paintShapeStyleTemplate(const ZShapeStyleData *style, QPainter *painter,
                             const QPainterPath &path)
{
    if (!style || !painter)
        return;
    painter->save();
    QPen outlinePen(Qt::NoPen);
    // With the pen brush the outline pen stays Qt::NoPen, so that no continuous line shows under
    // the stamps.
    if (!style->usePenBrush()) {
        outlinePen = style->pen();
        outlinePen.setBrush(style->penBackground());
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(style->background());
    painter->drawPath(path);
    painter->setPen(outlinePen);
    painter->setBrush(style->brush());
    painter->drawPath(path);
    if (style->usePenBrush()) {
        drawTemplatePenBrush(style, painter, path);
    } else {
        painter->setPen(style->pen());
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->restore();
}

void drawTemplatePenBrush(const ZShapeStyleData *style, QPainter *painter, const QPainterPath &path,
                          ZStampRandom *random)
{
    if (!style)
        return;
    // Needs no seed here, as drawPenBrush() seeds whichever generator it is given.
    ZStampRandom own;
    zstyle::drawPenBrush(zstyle::penBrushOf(style), painter, path, random ? *random : own);
}

QImage tintTemplateStamp(const ZShapeStyleData *style, const QImage &stamp, bool multiColoured,
                         zstyle::TintCache &cache, ZStampRandom &random)
{
    return zstyle::tintStamp(zstyle::penBrushOf(style), stamp, multiColoured, cache, random);
}
