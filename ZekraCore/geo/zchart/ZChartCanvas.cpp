/*
 * Turns chart descriptions into pictures with QPainter: XY charts with bars or curves, pies and
 * donuts, and a chart that holds other charts. The setters just record fonts, colours, data and
 * layout; nothing is measured or drawn until makeImage or paint runs, so they may come in nearly
 * any order before that. paint does the common work in a fixed order, background, content, raised
 * frame, edge, title, legend, and hands the middle step to paintContent of the chart kind. Colours
 * travel as packed numbers with the transparency in the top byte and become QColor at drawing
 * time. Legend placement goes through one shared routine, so the space measured for a legend is
 * the space it is drawn in.
 */
#include "geo/zchart/ZChartCanvas.h"

#include "runtime/Globals.h"
#include "runtime/ZUIStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ZChart {

namespace {

    constexpr double kPi = 3.14159265358979323846;
    // An explosion of this many pixels or more moves a sector out of sight: it is not drawn.
    constexpr double kHiddenExplode = 1000000.0;
    // Gap in pixels between texts and what they label.
    constexpr double kTextGap = 4.0;
    // Distance in pixels of circle and side labels from the rim when the chart gives none.
    constexpr double kLabelDistance = 10.0;
    // Width in pixels of a spline's curve and of its legend key.
    constexpr int kSplineWidth = 2;
    // Category width shares: the bars of a category fill this much of it, and the bars of one
    // category stand this much of their own width apart.
    constexpr double kBarGroupShare = 0.8;
    constexpr double kSubBarGap = 0.15;
    // The largest magnitude the y axis shows.
    constexpr double kValueBound = 1e300;

    // Colours of data sets and sectors that come without a colour of their own.
    const QVector<QColor> &defaultColors()
    {
        static const QVector<QColor> colors = {
            QColor(0xff, 0x33, 0x33), QColor(0x66, 0x99, 0xff), QColor(0x99, 0xcc, 0x33),
            QColor(0xff, 0xcc, 0x33), QColor(0xcc, 0x66, 0xcc), QColor(0x33, 0xcc, 0xcc),
            QColor(0xff, 0x99, 0x66), QColor(0x99, 0x99, 0x99),
        };
        return colors;
    }

    QColor layerColor(Color color, int index)
    {
        // The marker for "no colour" has to be caught before the conversion to QColor. The palette
        // repeats after its eight entries, so index 9 takes entry 1; the absolute value keeps a
        // negative index inside the list.
        if (color == NoColor)
            return defaultColors().at(std::abs(index) % defaultColors().size());
        return toQColor(color);
    }

    bool visible(const QColor &color)
    {
        // An invalid colour and a fully transparent one both count as invisible, which lets
        // callers skip the drawing altogether.
        return color.isValid() && color.alpha() > 0;
    }

    double finiteOr(double v, double fallback)
    {
        return std::isfinite(v) ? v : fallback;
    }

    // A chart text size in points as a pixel size; the chart layer draws at 96 pixels per inch.
    int pixelSize(double points)
    {
        // 8 points become 10.67 and then 11 pixels. A size that is not finite is taken as 8
        // points, and the clamp keeps the result at 1 or more, since QFont refuses pixel sizes of
        // 0 and below.
        const double size = finiteOr(points, 8.0) * 96.0 / 72.0;
        return int(std::lround(std::clamp(size, 1.0, 1000.0)));
    }

    QFont chartFont(const QString &name, const QString &fallbackName, double size,
                    bool bold = false)
    {
        QFont font(fontFamily(name.isEmpty() ? fallbackName : name));
        font.setPixelSize(pixelSize(size));
        font.setBold(bold);
        return font;
    }

    // Trims a fixed-point number's trailing zeros and a trailing decimal point.
    QString trimmed(QString text)
    {
        // Without a decimal point the trailing zeros carry value, so "100" stays whole, while
        // "2.50" becomes "2.5" and "3.00" becomes "3".
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // A tiny negative number rounds to "-0.00" and is trimmed to "-0"; the sign is dropped
        // here.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        return text;
    }

    QString numberText(double v, int decimals)
    {
        // The C locale guarantees the point as decimal separator, which is the character trimmed
        // looks for.
        return trimmed(QLocale::c().toString(v, 'f', decimals));
    }

    // The first 1, 2 or 5 x 10^n at or above v > 0 (v itself when that overflows).
    double niceAtOrAbove(double v)
    {
        // The power of ten below v splits it into a mantissa from 1 to 10. For v = 340 the base is
        // 100 and the mantissa 3.4, which goes up to 5, so the answer is 500. v must be above 0
        // for the logarithm.
        const double base = std::pow(10.0, std::floor(std::log10(v)));
        const double m = v / base;
        const double tolerance = 1e-9;
        const double mantissa = m <= 1 + tolerance ? 1
            : m <= 2 + tolerance                   ? 2
            : m <= 5 + tolerance                   ? 5
                                                   : 10;
        const double nice = mantissa * base;
        // A mantissa within the tolerance above 2 is held at 2 instead of jumping to 5, which can
        // put the rounded number a hair below v. Then v itself is returned, so the result is never
        // smaller than v.
        return std::isfinite(nice) && nice >= v ? nice : v;
    }

    // The step between the y axis' grid lines: four to six bands over span.
    double niceStep(double span)
    {
        // A span of 500 gives 83.3 and so steps of 100, five bands; a span of 200 gives 33.3 and
        // so steps of 50, four bands. The span must be above 0.
        return niceAtOrAbove(span / 6.0);
    }

    QRectF textRect(const QFont &font, const QString &text)
    {
        // Measured around an empty rectangle, so the size of the result is what counts; callers
        // place it themselves. This overload also measures text with line breaks.
        const QFontMetricsF metrics(font);
        return metrics.boundingRect(QRectF(), Qt::AlignCenter, text);
    }

    void drawText(QPainter *painter, const QRectF &rect, int flags, const QString &text,
                  const QFont &font, const QColor &color)
    {
        if (text.isEmpty() || !visible(color))
            return;
        // The font and pen stay set on the painter afterwards, so a caller that goes on drawing
        // lines has to set its own pen again.
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(rect, flags, text);
    }

    // The point at the clockwise angle (degrees from 12 o'clock) on a circle of radius r.
    QPointF onCircle(const QPointF &centre, double r, double degrees)
    {
        // 0 degrees gives (0, -r), the top, and 90 degrees gives (r, 0), the right. The cosine is
        // negated because y grows downwards. With a zero centre and radius 1 the result is the
        // direction of the angle.
        const double a = degrees * kPi / 180.0;
        return centre + QPointF(r * std::sin(a), -r * std::cos(a));
    }

    // A sector (or a ring sector when inner > 0) from the clockwise angle start over span degrees.
    QPainterPath sectorPath(const QPointF &centre, double r, double inner, double start,
                            double span)
    {
        QPainterPath path;
        const QRectF outerRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Qt's angles run counter-clockwise from 3 o'clock.
        const double qtStart = 90.0 - start;
        if (inner > 0) {
            const QRectF innerRect(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
            // arcMoveTo starts the path on the rim; arcTo alone would first draw a line from the
            // path's origin. The outer arc runs clockwise, hence the negative sweep, and the inner
            // arc runs back, so that the two enclose the ring piece. With start 0 and span 90 the
            // outer arc goes from Qt's 90 degrees to 0, that is from 12 to 3 o'clock.
            path.arcMoveTo(outerRect, qtStart);
            path.arcTo(outerRect, qtStart, -span);
            path.arcTo(innerRect, qtStart - span, span);
            path.closeSubpath();
        } else {
            path.moveTo(centre);
            path.arcTo(outerRect, qtStart, -span);
            path.closeSubpath();
        }
        return path;
    }

    QPolygonF arcPoints(const QPointF &centre, double r, double start, double span)
    {
        QPolygonF points;
        // One straight piece covers at most 3 degrees, and there are at least two pieces: a span
        // of 90 gives 30 pieces and 31 points, as both ends are included.
        const int steps = std::max(2, int(std::ceil(std::abs(span) / 3.0)));
        for (int i = 0; i <= steps; ++i)
            points << onCircle(centre, r, start + span * i / steps);
        return points;
    }

    // The legend keys' sizes, from the legend's font.
    struct LegendMetrics
    {
        QFont font;
        double keySize = 0;
        double rowHeight = 0;
    };

    LegendMetrics legendMetrics(const Legend &legend, const QString &defaultFont)
    {
        LegendMetrics m;
        m.font = chartFont(legend.text.font, defaultFont, legend.text.size);
        const QFontMetricsF metrics(m.font);
        // The colour box follows the letters' height but never falls below 4 pixels, so it stays
        // visible with tiny fonts. The row then takes the taller of text and box, plus 2 pixels.
        m.keySize = std::max(4.0, std::round(metrics.ascent() * 0.8));
        m.rowHeight = std::max(metrics.height(), m.keySize) + 2;
        return m;
    }

    // Where each key of a legend goes: its colour box and its text, in chart pixels.
    struct KeyPlace
    {
        QRectF key;
        QRectF text;
    };

    QVector<KeyPlace> legendPlaces(const Legend &legend, const QVector<LegendKey> &keys,
                                   const LegendMetrics &m)
    {
        const QFontMetricsF metrics(m.font);
        QVector<KeyPlace> places;
        // Both legendBox and drawLegend take their places from here, so a change of spacing
        // reaches the measured box and the drawn legend together. The answer has one place for
        // each key, in the same order, which drawLegend relies on when it indexes both lists.
        QPointF at(legend.pos);
        for (const LegendKey &key : keys) {
            const double keyTop = at.y() + (m.rowHeight - m.keySize) / 2;
            const double textX = at.x() + m.keySize + kTextGap;
            const double textWidth = metrics.horizontalAdvance(key.text);
            places.append(KeyPlace { QRectF(at.x(), keyTop, m.keySize, m.keySize),
                                     QRectF(textX, at.y(), textWidth + 1, m.rowHeight) });
            // Keys below one another advance by a row. Side by side, the next key starts two text
            // gaps and half a box after the text: with a box of 8 and a text of 40 pixels, the
            // text begins at x + 12 and the next key at x + 64.
            if (legend.vertical)
                at.ry() += m.rowHeight;
            else
                at.rx() = textX + textWidth + 2 * kTextGap + m.keySize / 2;
        }
        return places;
    }

    void drawLegend(QPainter *painter, const Legend &legend, const QVector<LegendKey> &keys,
                    const QString &defaultFont)
    {
        if (keys.isEmpty())
            return;
        const LegendMetrics m = legendMetrics(legend, defaultFont);
        const QColor textColor = toQColor(legend.text.color);
        const QVector<KeyPlace> places = legendPlaces(legend, keys, m);
        for (int i = 0; i < keys.size(); ++i) {
            const LegendKey &key = keys.at(i);
            const KeyPlace &place = places.at(i);
            const QColor color = toQColor(key.color);
            // A key with an invisible colour loses its mark but keeps its place and its text.
            if (visible(color)) {
                // A line width marks a curve, whose key is a line through the middle of the box;
                // width 0 gives a filled box.
                if (key.lineWidth > 0) {
                    painter->setPen(QPen(color, key.lineWidth, Qt::SolidLine, Qt::FlatCap));
                    const double y = place.key.center().y();
                    painter->drawLine(QPointF(place.key.left(), y), QPointF(place.key.right(), y));
                } else {
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(color);
                    painter->drawRect(place.key);
                }
            }
            drawText(painter, place.text, Qt::AlignLeft | Qt::AlignVCenter, key.text, m.font,
                     textColor);
        }
    }

} // namespace

// The top byte is transparency, the opposite of Qt's alpha: 0x00 is opaque and 0xFF invisible.
// 0x80FF0000 becomes red with alpha 255 - 128 = 127.
QColor toQColor(Color color)
{
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF),
                  255 - int(color >> 24));
}

Color fromQColor(const QColor &color)
{
    // The packed form has no value for an invalid colour, so it turns into opaque black. Other
    // colours survive a trip through toQColor and back: alpha 127 becomes 0x80 again.
    if (!color.isValid())
        return 0x00000000u;
    const QRgb rgba = color.rgba();
    return (Color(255 - qAlpha(rgba)) << 24) | (Color(rgba) & 0x00FFFFFFu);
}

QColor readableOn(const QColor &fill)
{
    // Relative luminance of the sRGB colour; black text is the better contrast above about
    // 0.18, where (L + 0.05) / 0.05 exceeds 1.05 / (L + 0.05).
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(fill.redF()) + 0.7152 * linear(fill.greenF()) +
        0.0722 * linear(fill.blueF());
    // Both contrast ratios multiplied out, which avoids the divisions. Pure red has luminance
    // 0.2126, and 0.2626 squared is 0.069, above 0.0525, so it gets black text; pure blue with
    // 0.0722 gives 0.015 and gets white. The fill's opacity plays no part.
    return (luminance + 0.05) * (luminance + 0.05) >= 1.05 * 0.05 ? QColor(Qt::black)
                                                                  : QColor(Qt::white);
}

QRectF legendBox(const Legend &legend, const QVector<LegendKey> &keys, const QString &defaultFont)
{
    // Starts as a null rectangle, which united ignores, so the box does not stretch to the origin.
    // Without keys it stays null, and clearOfLegend then leaves its area whole.
    QRectF box;
    for (const KeyPlace &place : legendPlaces(legend, keys, legendMetrics(legend, defaultFont)))
        box = box.united(place.key).united(place.text);
    return box;
}

QRect clearOfLegend(const QRect &area, const QRectF &box, bool vertical, int gap)
{
    // A legend that is empty or lies wholly outside the area takes nothing from it.
    if (box.isEmpty() || !box.intersects(QRectF(area)))
        return area;
    QRect rest = area;
    const QPointF middle = QRectF(area).center();
    if (vertical) {
        // The legend's centre decides which side is given up. A box ending at x = 60.2 with a gap
        // of 5 moves the left edge to 61 + 5 = 66.
        if (box.center().x() < middle.x())
            rest.setLeft(int(std::ceil(box.right())) + gap);
        else
            rest.setRight(int(std::floor(box.left())) - gap - 1);
    } else {
        if (box.center().y() < middle.y())
            rest.setTop(int(std::ceil(box.bottom())) + gap);
        else
            rest.setBottom(int(std::floor(box.top())) - gap - 1);
    }
    // When the legend takes up the whole area the edges cross. The result is then a rectangle of
    // size 0 instead of one with negative sizes, which callers can use in sums.
    return rest.isValid() ? rest : QRect(rest.topLeft(), QSize(0, 0));
}

QString fontFamily(const QString &fontName)
{
    const QString name = fontName.trimmed();
    // An empty name and these two font files stand for the family of the user interface. Before
    // the global style exists, a temporary one with its defaults supplies the family.
    if (name.isEmpty() || name.compare(QLatin1String("SIMSUN.TTC"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("simhei.ttf"), Qt::CaseInsensitive) == 0) {
        if (g_uiStyle)
            return g_uiStyle->basicFontFamily();
        const ZUIStyle style;
        return style.basicFontFamily();
    }
    // Any other font file name stands for the family of its base name.
    static const char *const fileSuffixes[] = { ".ttf", ".ttc", ".otf" };
    // Each suffix has four characters, which the cut below relies on; one of another length would
    // need its own count. "Arial.ttf" becomes "Arial".
    for (const char *suffix : fileSuffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return name.left(name.size() - 4);
    }
    return name;
}

void Legend::addKey(const QString &text, Color color, int lineWidth)
{
    // Keys added by hand are listed after those the chart derives from its own data.
    keys.append(LegendKey { text, color, lineWidth });
}

// ---------------------------------------------------------------------------------------------
// BaseChart

BaseChart::BaseChart(Kind kind, int width, int height, Color background, Color edge, int raised)
    : m_kind(kind), m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_background(background), m_edge(edge), m_raised(raised)
{ }

BaseChart::~BaseChart() = default;

void BaseChart::setDefaultFonts(const QString &normal, const QString &bold, const QString &italic,
                                const QString &boldItalic)
{
    // Text here is drawn in the normal or the bold font: the title prefers the bold one and falls
    // back to the normal one when that is empty.
    Q_UNUSED(italic)
    Q_UNUSED(boldItalic)
    m_defaultFont = normal;
    m_boldFont = bold;
}

Legend *BaseChart::addLegend(int x, int y, bool vertical, const QString &font, double fontSize)
{
    // The chart owns the legend. A second call replaces it together with its keys, and a pointer
    // from the earlier call is dangling from then on.
    m_legend = std::make_unique<Legend>();
    m_legend->pos = QPoint(x, y);
    m_legend->vertical = vertical;
    m_legend->text.font = font;
    m_legend->text.size = fontSize;
    return m_legend.get();
}

Title *BaseChart::addTitle(const QString &text, const QString &font, double fontSize, Color color,
                           Color background, Color edge)
{
    // As with the legend, a new title destroys the old one, and the returned pointer lives as long
    // as the title it points to.
    m_title = std::make_unique<Title>();
    m_title->text = text;
    m_title->style.font = font;
    m_title->style.size = fontSize;
    m_title->style.color = color;
    m_title->background = background;
    m_title->edge = edge;
    return m_title.get();
}

QVector<LegendKey> BaseChart::automaticLegendKeys() const
{
    // Without data of a known shape there is nothing to name; a chart kind that does not supply
    // its own keys shows just those added to its legend.
    return {};
}

QImage BaseChart::makeImage() const
{
    QImage image(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    // A width or height of 0, or a failed allocation, gives a null image, which callers must
    // expect. QPainter cannot draw on it.
    if (image.isNull())
        return image;
    // A new QImage holds arbitrary memory, so it is cleared before anything is blended onto it;
    // parts the chart leaves unpainted stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QPoint(0, 0));
    return image;
}

void BaseChart::paint(QPainter *painter, const QPoint &origin) const
{
    if (!painter || m_width <= 0 || m_height <= 0)
        return;
    painter->save();
    painter->translate(origin);
    // Intersecting keeps a clip that is already set, so a chart inside a MultiChart stays within
    // both its own rectangle and its parent's.
    painter->setClipRect(QRect(0, 0, m_width, m_height), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    const QRectF frame(0, 0, m_width, m_height);
    const QColor background = toQColor(m_background);
    if (visible(background))
        painter->fillRect(frame, background);

    // paintContent may change clip, pen and transform freely; this pair of save and restore keeps
    // that from reaching the frame, title and legend.
    painter->save();
    paintContent(painter);
    painter->restore();

    // A raised (or, below 0, sunken) frame: light and dark bands along the edges.
    if (m_raised != 0 && visible(background)) {
        // The band is held to half the shorter side, or the two polygons would cross: a 100 x 40
        // chart with a raise of 30 gets bands of 20 pixels. Both shades come from the background,
        // so without a visible background there is no frame.
        const double w = std::min<double>(std::abs(m_raised), std::min(m_width, m_height) / 2.0);
        const QColor light = background.lighter(130);
        const QColor dark = background.darker(140);
        const QColor topLeft = m_raised > 0 ? light : dark;
        const QColor bottomRight = m_raised > 0 ? dark : light;
        painter->setPen(Qt::NoPen);
        painter->setBrush(topLeft);
        // One polygon covers the top and left bands and the next the bottom and right ones; they
        // meet along slanted cuts at the top right and bottom left corners.
        painter->drawPolygon(
            QPolygonF({ frame.topLeft(), frame.topRight(), frame.topRight() + QPointF(-w, w),
                        QPointF(w, w), frame.bottomLeft() + QPointF(w, -w), frame.bottomLeft() }));
        painter->setBrush(bottomRight);
        painter->drawPolygon(
            QPolygonF({ frame.bottomRight(), frame.bottomLeft(),
                        frame.bottomLeft() + QPointF(w, -w), frame.bottomRight() + QPointF(-w, -w),
                        frame.topRight() + QPointF(-w, w), frame.topRight() }));
    }

    const QColor edge = toQColor(m_edge);
    if (visible(edge)) {
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        // The inset of half a pixel puts the 1 pixel pen on whole pixels; on the border itself
        // antialiasing would spread it over two and the clip would cut off half.
        painter->drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    if (m_title && !m_title->text.isEmpty()) {
        const QFont font =
            chartFont(m_title->style.font, m_boldFont.isEmpty() ? m_defaultFont : m_boldFont,
                      m_title->style.size, true);
        // The title band spans the full width at the top and is painted over the content. No room
        // is kept for it here, so the plot area or pie has to be placed below it.
        const QRectF box(0, 0, m_width, textRect(font, m_title->text).height() + 4);
        const QColor titleBackground = toQColor(m_title->background);
        if (visible(titleBackground))
            painter->fillRect(box, titleBackground);
        const QColor titleEdge = toQColor(m_title->edge);
        if (visible(titleEdge)) {
            painter->setPen(QPen(titleEdge, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        drawText(painter, box, Qt::AlignCenter, m_title->text, font,
                 toQColor(m_title->style.color));
    }

    if (m_legend) {
        // Derived keys come first. They are gathered while painting, so data sets added after
        // addLegend are listed too.
        QVector<LegendKey> keys = automaticLegendKeys();
        keys += m_legend->keys;
        drawLegend(painter, *m_legend, keys, m_defaultFont);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Axes and layers

void Axis::setTitle(const QString &text, const QString &font, double size, Color color)
{
    title = text;
    titleStyle.font = font;
    titleStyle.size = size;
    titleStyle.color = color;
}

void Axis::setMargin(int top, int bottom)
{
    // Negative margins count as 0, so the value range cannot spread beyond the plot area.
    marginTop = std::max(0, top);
    marginBottom = std::max(0, bottom);
}

void Axis::setLinearScale(double low, double high)
{
    // Painting divides by high - low, so an empty, reversed or non-finite range is refused and the
    // scale in force before the call stays.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return;
    fixedScale = true;
    scaleLow = low;
    scaleHigh = high;
}

void Layer::addDataSet(const QVector<double> &values, Color color, const QString &name)
{
    // The position in this list matters: it chooses the default colour of a set without one and
    // the place of its bars within a category.
    dataSets.append(DataSet { values, color, name });
}

// ---------------------------------------------------------------------------------------------
// XYChart

XYChart::XYChart(int width, int height, Color background, Color edge, int raised)
    : BaseChart(XY, width, height, background, edge, raised)
{ }

XYChart::~XYChart() = default;

void XYChart::setPlotArea(int x, int y, int width, int height, Color background,
                          Color altBackground, Color edge, Color hGrid, Color vGrid)
{
    // Negative sizes become 0, and with a size of 0 paintContent draws nothing at all, the axes
    // included.
    m_plot.rect = QRect(x, y, std::max(0, width), std::max(0, height));
    m_plot.background = background;
    m_plot.altBackground = altBackground;
    m_plot.edge = edge;
    m_plot.hGrid = hGrid;
    m_plot.vGrid = vGrid;
}

Layer *XYChart::addBarLayer(int combineMethod, int depth)
{
    auto layer = std::make_shared<Layer>();
    layer->type = Layer::Bar;
    layer->combineMethod = combineMethod;
    layer->depth = std::max(0, depth);
    // Layers are held through shared pointers, so the pointer handed out stays valid when the list
    // grows and moves its elements.
    m_layers.append(layer);
    return layer.get();
}

Layer *XYChart::addBarLayer(const QVector<double> &values, const QVector<Color> &colors,
                            const QStringList &names, int depth)
{
    Layer *layer = addBarLayer(0, depth);
    // The single data set carries no name, because the legend of such a layer lists the names of
    // its values. Its colour is the first of the list and serves values that have none of their
    // own.
    layer->addDataSet(values, colors.isEmpty() ? NoColor : colors.first(), QString());
    layer->valueColors = colors;
    layer->valueNames = names;
    return layer;
}

Layer *XYChart::addSplineLayer(const QVector<double> &values, Color color, const QString &name)
{
    auto layer = std::make_shared<Layer>();
    layer->type = Layer::Spline;
    // With no values the layer starts without a data set, ready for the caller to add some with
    // addDataSet.
    if (!values.isEmpty())
        layer->addDataSet(values, color, name);
    m_layers.append(layer);
    return layer.get();
}

const QVector<Layer *> XYChart::layers() const
{
    // Plain pointers for looking at or changing the layers; the chart still owns them.
    QVector<Layer *> result;
    for (const auto &layer : m_layers)
        result.append(layer.get());
    return result;
}

void XYChart::yRange(double *low, double *high) const
{
    // A fixed scale is returned as it was set, neither rounded nor widened to include 0. Either
    // pointer may be null when the caller wants one end.
    if (m_yAxis.fixedScale) {
        if (low)
            *low = m_yAxis.scaleLow;
        if (high)
            *high = m_yAxis.scaleHigh;
        return;
    }
    bool any = false;
    double lowest = 0;
    double highest = 0;
    for (const auto &layer : m_layers) {
        for (const DataSet &set : layer->dataSets) {
            for (double v : set.values) {
                // Gaps in the data, given as NaN or infinity, do not influence the range.
                if (!std::isfinite(v))
                    continue;
                // Bounded so that the range's span stays a finite number.
                v = std::clamp(v, -kValueBound, kValueBound);
                lowest = any ? std::min(lowest, v) : v;
                highest = any ? std::max(highest, v) : v;
                any = true;
            }
        }
    }
    // An automatic range includes 0, so bars have their base inside the plot. The top is rounded
    // up to a nice number and the bottom is not: values from -30 to 340 give -30 to 500.
    double l = std::min(0.0, lowest);
    double h = highest > 0 ? niceAtOrAbove(highest) : 0.0;
    // With no data, or with zeros alone, both ends are 0; the range becomes 0 to 1, which keeps
    // high above low for the division in paintContent.
    if (!(h > l))
        h = l + 1;
    if (low)
        *low = l;
    if (high)
        *high = h;
}

QVector<LegendKey> XYChart::automaticLegendKeys() const
{
    QVector<LegendKey> keys;
    for (const auto &layer : m_layers) {
        // A layer with colours per value is listed value by value, and its data sets are then left
        // out.
        if (!layer->valueColors.isEmpty()) {
            for (int k = 0; k < layer->valueNames.size(); ++k) {
                if (layer->valueNames.at(k).isEmpty())
                    continue;
                const Color color =
                    k < layer->valueColors.size() ? layer->valueColors.at(k) : NoColor;
                keys.append(
                    LegendKey { layer->valueNames.at(k), fromQColor(layerColor(color, k)), 0 });
            }
            continue;
        }
        for (int s = 0; s < layer->dataSets.size(); ++s) {
            const DataSet &set = layer->dataSets.at(s);
            if (set.name.isEmpty())
                continue;
            // The default colour is resolved here, since drawLegend converts key colours directly.
            // The index must be the set's place within its layer, as in paintContent, or key and
            // bars would differ in colour.
            keys.append(LegendKey { set.name, fromQColor(layerColor(set.color, s)),
                                    layer->type == Layer::Spline ? kSplineWidth : 0 });
        }
    }
    return keys;
}

void XYChart::paintContent(QPainter *painter) const
{
    // As a QRectF the bottom is top plus height and the right is left plus width, one more than
    // QRect's own bottom and right.
    const QRectF plot(m_plot.rect);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    double low = 0;
    double high = 1;
    yRange(&low, &high);
    double yTop = plot.top() + m_yAxis.marginTop;
    double yBottom = plot.bottom() - m_yAxis.marginBottom;
    // When the margins leave less than a pixel, they are dropped and the values use the full
    // height; otherwise the scale would be zero or turned upside down.
    if (yBottom - yTop < 1) {
        yTop = plot.top();
        yBottom = plot.bottom();
    }
    // A plot from y = 20 to 220 with a top margin of 20 leaves 180 pixels. For the range 0 to 500
    // that is 0.36 pixels per unit, so the value 250 lies at 220 - 90 = 130.
    const double scale = (yBottom - yTop) / (high - low);
    // Positions far outside the plot area are held a little outside it, where the clip hides
    // them.
    auto yOf = [&](double v) {
        const double y = yBottom - (v - low) * scale;
        return std::isnan(y) ? yBottom : std::clamp(y, plot.top() - 1000.0, plot.bottom() + 1000.0);
    };

    // The grid lines' values: the multiples of the step within the range.
    const double step = niceStep(high - low);
    // Enough decimals to tell neighbouring steps apart: 0.05 gives 2, 0.2 gives 1 and 100 gives 0.
    // The small addend keeps a logarithm that falls just below a whole number from costing an
    // extra decimal.
    const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    QVector<double> ticks;
    // Each tick is a multiple of the step rather than a running sum, so errors do not pile up. The
    // tolerance saves ticks at the ends: 0.3 / 0.1 comes out just under 3, and a bare floor would
    // lose the top line.
    for (double k = std::ceil(low / step - 1e-9); k <= std::floor(high / step + 1e-9); k += 1) {
        ticks.append(k * step);
        // The cap also ends the loop when a fixed scale lies so far from 0 that adding 1 to k no
        // longer changes it.
        if (ticks.size() > 100)
            break;
    }

    // Background bands, alternating at the grid lines from the bottom up.
    QVector<double> bounds { plot.bottom() };
    for (double v : ticks) {
        const double y = std::round(yOf(v));
        // Band limits have to run strictly upwards on screen. A tick on the plot's edge, or one
        // that rounds to the same pixel as the last, would give a band without height and shift
        // the alternation.
        if (y > plot.top() && y < plot.bottom() && y < bounds.last())
            bounds.append(y);
    }
    bounds.append(plot.top());
    const QColor colors[2] = { toQColor(m_plot.background), toQColor(m_plot.altBackground) };
    painter->save();
    // Bands, grid and plot edge sit on whole pixels, so they are drawn without smoothing to stay
    // crisp.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i + 1 < bounds.size(); ++i) {
        // An invisible second colour gives way to the first, which makes the background plain
        // instead of striped with gaps.
        const QColor &color = visible(colors[i % 2]) ? colors[i % 2] : colors[0];
        if (visible(color))
            painter->fillRect(QRectF(plot.left(), bounds.at(i + 1), plot.width(),
                                     bounds.at(i) - bounds.at(i + 1)),
                              color);
    }

    // The longest data set counts as well as the labels: 3 labels and 5 values make 5 categories,
    // the last two without a label.
    int categories = m_xAxis.labels.size();
    for (const auto &layer : m_layers) {
        for (const DataSet &set : layer->dataSets)
            categories = std::max(categories, int(set.values.size()));
    }
    const double categoryWidth = categories > 0 ? plot.width() / categories : plot.width();

    const QColor hGrid = toQColor(m_plot.hGrid);
    if (visible(hGrid)) {
        painter->setPen(QPen(hGrid, 1));
        for (double v : ticks) {
            const double y = std::round(yOf(v));
            // A line on the bottom edge is left out because the x axis is drawn there.
            if (y >= plot.top() && y < plot.bottom())
                painter->drawLine(QPointF(plot.left(), y + 0.5), QPointF(plot.right(), y + 0.5));
        }
    }
    const QColor vGrid = toQColor(m_plot.vGrid);
    if (visible(vGrid)) {
        painter->setPen(QPen(vGrid, 1));
        // Starts at 1 so that lines fall between categories and not on the y axis.
        for (int k = 1; k < categories; ++k) {
            const double x = std::round(plot.left() + k * categoryWidth);
            painter->drawLine(QPointF(x + 0.5, plot.top()), QPointF(x + 0.5, plot.bottom()));
        }
    }
    const QColor plotEdge = toQColor(m_plot.edge);
    if (visible(plotEdge)) {
        painter->setPen(QPen(plotEdge, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(plot.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->restore();

    // Layers, in the order they were added.
    painter->save();
    // The clip cuts off bars, depth faces and curves that leave the plot, as happens with values
    // outside a fixed scale. The extra pixel at the top, right and bottom leaves room for strokes
    // along the edge.
    painter->setClipRect(plot.adjusted(0, -1, 1, 1), Qt::IntersectClip);
    for (const auto &layer : m_layers) {
        const int sets = layer->dataSets.size();
        if (layer->type == Layer::Bar) {
            const bool side = sets > 1;
            // With categories 100 pixels wide the bars share 80 of them. Two sets get slots of 40
            // and bars of 34, so in the first category they run from 13 to 47 and from 53 to 87. A
            // single set fills the whole group from 10 to 90.
            const double group = categoryWidth * kBarGroupShare;
            const double slot = side ? group / sets : group;
            const double barWidth = side ? slot * (1 - kSubBarGap) : slot;
            const double depth = layer->depth;
            // Set by set from left to right within a category, so a later bar covers the depth
            // face of its left neighbour where that reaches it.
            for (int s = 0; s < sets; ++s) {
                const DataSet &set = layer->dataSets.at(s);
                for (int k = 0; k < set.values.size(); ++k) {
                    const double v = set.values.at(k);
                    if (!std::isfinite(v))
                        continue;
                    // Colours per value apply to a lone data set; with several sets the colour has
                    // to tell the sets apart.
                    const bool ownColour = sets == 1 && k < layer->valueColors.size();
                    const QColor color = ownColour ? layerColor(layer->valueColors.at(k), k)
                                                   : layerColor(set.color, s);
                    if (!visible(color))
                        continue;
                    const double left = plot.left() + k * categoryWidth +
                        (categoryWidth - group) / 2 + (side ? s * slot : 0) + (slot - barWidth) / 2;
                    // Bars grow from the zero line in either direction. Taking the smaller y as
                    // top and the absolute height gives negative values a proper rectangle below
                    // it.
                    const double y0 = yOf(0);
                    const double y1 = yOf(v);
                    const QRectF bar(left, std::min(y0, y1), barWidth, std::abs(y1 - y0));
                    painter->setPen(Qt::NoPen);
                    if (depth > 0) {
                        // A box seen from above right: its top and right faces in a darker shade.
                        const QPointF d(depth, -depth);
                        painter->setBrush(color.darker(130));
                        painter->drawPolygon(QPolygonF({ bar.topLeft(), bar.topLeft() + d,
                                                         bar.topRight() + d, bar.topRight() }));
                        painter->setBrush(color.darker(160));
                        painter->drawPolygon(
                            QPolygonF({ bar.topRight(), bar.topRight() + d, bar.bottomRight() + d,
                                        bar.bottomRight() }));
                    }
                    painter->setBrush(color);
                    painter->drawRect(bar);
                }
            }
        } else {
            for (int s = 0; s < sets; ++s) {
                const DataSet &set = layer->dataSets.at(s);
                const QColor color = layerColor(set.color, s);
                if (!visible(color))
                    continue;
                QVector<QPointF> points;
                for (int k = 0; k < set.values.size(); ++k) {
                    // A missing value is skipped, yet x still follows its index, so the curve
                    // bridges the gap and later points keep their categories. Points sit in the
                    // middle of a category.
                    if (std::isfinite(set.values.at(k)))
                        points.append(QPointF(plot.left() + (k + 0.5) * categoryWidth,
                                              yOf(set.values.at(k))));
                }
                if (points.isEmpty())
                    continue;
                painter->setPen(
                    QPen(color, kSplineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                // A path with a single point has no segment to stroke, so a lone value is drawn as
                // a dot with the round pen.
                if (points.size() == 1) {
                    painter->drawPoint(points.first());
                    continue;
                }
                // Catmull-Rom: each piece a cubic through two points, its tangents from their
                // neighbours; the ends repeat the first and last points.
                QPainterPath path(points.first());
                for (int i = 0; i + 1 < points.size(); ++i) {
                    const QPointF &p0 = points.at(std::max(0, i - 1));
                    const QPointF &p1 = points.at(i);
                    const QPointF &p2 = points.at(i + 1);
                    const QPointF &p3 = points.at(std::min(int(points.size()) - 1, i + 2));
                    // A tangent is half the distance between the two neighbours, and a cubic's
                    // control point lies a third of it away, hence the sixth. For (0,0), (10,6),
                    // (20,0), (30,6) the middle piece has the controls (13.3, 6) and (16.7, 0).
                    // The curve meets each point, but may swing beyond them in between.
                    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
                }
                painter->drawPath(path);
            }
        }
    }
    // Lifts the plot clip before the axes, whose values, labels and title lie outside the plot
    // area.
    painter->restore();

    // Axes: the y axis on the left with its values, the x axis at the bottom with the labels.
    const QColor axisColor = toQColor(m_yAxis.color);
    const QColor xAxisColor = toQColor(m_xAxis.color);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(axisColor, 1));
    painter->drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter->setPen(QPen(xAxisColor, 1));
    painter->drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    const QFont font = chartFont(QString(), defaultFont(), 8);
    const QFontMetricsF metrics(font);
    double labelWidth = 0;
    for (double v : ticks) {
        const double y = std::round(yOf(v));
        painter->setPen(QPen(axisColor, 1));
        painter->drawLine(QPointF(plot.left() - 3, y), QPointF(plot.left(), y));
        const QString text = numberText(v, decimals);
        const double width = metrics.horizontalAdvance(text);
        // The widest value text decides how far left the axis title has to stand.
        labelWidth = std::max(labelWidth, width);
        drawText(painter,
                 QRectF(plot.left() - kTextGap - width - 1, y - metrics.height() / 2, width + 1,
                        metrics.height()),
                 Qt::AlignRight | Qt::AlignVCenter, text, font, axisColor);
    }
    for (int k = 0; k < m_xAxis.labels.size() && categories > 0; ++k) {
        const QString &text = m_xAxis.labels.at(k);
        const QRectF rect = textRect(font, text);
        const double x = plot.left() + (k + 0.5) * categoryWidth;
        drawText(painter,
                 QRectF(x - rect.width() / 2 - 1, plot.bottom() + kTextGap, rect.width() + 2,
                        rect.height()),
                 Qt::AlignHCenter | Qt::AlignTop, text, font, xAxisColor);
    }
    if (!m_yAxis.title.isEmpty()) {
        const QFont titleFont =
            chartFont(m_yAxis.titleStyle.font, defaultFont(), m_yAxis.titleStyle.size);
        const QRectF rect = textRect(titleFont, m_yAxis.title);
        // Counted leftwards from the axis: gap, widest value, gap, half the title's height. With
        // the plot at 50, values 18 wide and a title 12 high, the title's centre line is at 50 - 4
        // - 18 - 4 - 6 = 18.
        const double x = plot.left() - kTextGap - labelWidth - kTextGap - rect.height() / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The origin moves to the title's centre before the turn, so the text rectangle can simply
        // be centred on 0; after -90 degrees the title reads from bottom to top.
        painter->translate(x, plot.center().y());
        painter->rotate(-90);
        drawText(painter,
                 QRectF(-rect.width() / 2 - 1, -rect.height() / 2, rect.width() + 2, rect.height()),
                 Qt::AlignCenter, m_yAxis.title, titleFont, toQColor(m_yAxis.titleStyle.color));
        painter->restore();
    }
}

// ---------------------------------------------------------------------------------------------
// PieChart

PieChart::PieChart(int width, int height, Color background, Color edge, int raised)
    : BaseChart(Pie, width, height, background, edge, raised)
{ }

PieChart::~PieChart() = default;

void PieChart::setPieSize(int x, int y, int r)
{
    m_center = QPoint(x, y);
    m_radius = std::max(0, r);
    // Clears a hole set earlier, so the later of setPieSize and setDonutSize decides the shape.
    m_innerRadius = 0;
}

void PieChart::setDonutSize(int x, int y, int r, int innerRadius)
{
    m_center = QPoint(x, y);
    m_radius = std::max(0, r);
    // The hole is held between 0 and the radius, so the ring never gets a negative width.
    m_innerRadius = std::clamp(innerRadius, 0, m_radius);
}

void PieChart::setData(const QVector<double> &values, const QStringList &labels)
{
    m_values = values;
    m_labels = labels;
    // Resizing keeps the settings of sectors that remain: colours and explosions given before the
    // data, or for earlier data, still apply by index.
    m_sectors.resize(values.size());
}

Sector *PieChart::sector(int i)
{
    // A negative index gets a spare sector that is never drawn, so callers can write to the result
    // without a check.
    if (i < 0)
        return &m_unusedSector;
    // An index beyond the data grows the list and does no harm, as painting goes by the values.
    // Growing can move the sectors, so a pointer from an earlier call should not be kept across
    // this one or setData.
    if (i >= m_sectors.size())
        m_sectors.resize(i + 1);
    return &m_sectors[i];
}

void PieChart::set3D(int depth, double angle, bool shadowMode)
{
    m_is3D = true;
    m_depth = std::max(0, depth);
    // An angle that is not finite becomes 45 degrees.
    m_angle = finiteOr(angle, 45.0);
    m_shadow = shadowMode;
}

void PieChart::setStartAngle(double degrees)
{
    m_startAngle = finiteOr(degrees, 0.0);
}

void PieChart::setSectorStyle(int shading, Color edgeColor, int edgeWidth)
{
    m_shading = shading;
    m_edgeColor = edgeColor;
    m_edgeWidth = edgeWidth;
}

void PieChart::setLabelFormat(const QString &format)
{
    m_labelFormat = format;
}

void PieChart::setLabelLayout(int method, int pos, int topBound, int bottomBound)
{
    Q_UNUSED(topBound)
    Q_UNUSED(bottomBound)
    m_hasLayout = true;
    // Method 0 puts the labels into two columns beside the pie; any other leaves them around the
    // rim. A layout given here wins over an inside position from setLabelPos, and a negative pos
    // falls back to the distance given there, then to the default.
    m_layout = method;
    m_layoutDistance = pos;
}

void PieChart::setLabelPos(int pos, Color joinLineColor)
{
    m_hasLabelPos = true;
    // 0 or more is a distance outside the rim. A negative value puts the labels on the sectors:
    // with a radius of 80, -20 centres them 60 pixels from the middle.
    m_labelPos = pos;
    m_labelJoinColor = joinLineColor;
}

TextStyle *PieChart::setLabelStyle(const QString &font, double size, Color color)
{
    m_hasLabelStyle = true;
    m_labelStyle.font = font;
    m_labelStyle.size = size;
    m_labelStyle.color = color;
    return &m_labelStyle;
}

double PieChart::drawnValue(int i) const
{
    const double v = i >= 0 && i < m_values.size() ? m_values.at(i) : 0.0;
    // Negative, missing and non-finite values count as 0. The sum and the angles both use this
    // number, so the spans add up to the full circle.
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

double PieChart::drawnSum() const
{
    double sum = 0;
    for (int i = 0; i < m_values.size(); ++i)
        sum += drawnValue(i);
    // A sum that overflows is reported as 0, for which the pie is not drawn.
    return std::isfinite(sum) ? sum : 0.0;
}

QString PieChart::labelText(int i) const
{
    const double sum = drawnSum();
    const double share = sum > 0 ? 100.0 * drawnValue(i) / sum : 0.0;
    const double value = i >= 0 && i < m_values.size() ? m_values.at(i) : 0.0;
    QString text = m_labelFormat;
    // The share has at most two decimals and no trailing zeros: 1 of 3 gives "33.33" and 1 of 4
    // gives "25".
    text.replace(QLatin1String("{percent}"), numberText(share, 2));
    text.replace(QLatin1String("{label}"),
                 i >= 0 && i < m_labels.size() ? m_labels.at(i) : QString());
    text.replace(QLatin1String("{value}"),
                 std::isfinite(value) ? trimmed(QLocale::c().toString(value, 'g', 12)) : QString());
    return text;
}

void PieChart::paintContent(QPainter *painter) const
{
    const double sum = drawnSum();
    const double r = m_radius;
    if (!(sum > 0) || r <= 0)
        return;
    const double inner = m_innerRadius;
    const QPointF centre(m_center);

    // A 3D pie is seen from its view angle above the pie's plane: flattened vertically.
    const bool flattened = m_is3D;
    // The sine of the view angle is the height that is left: 45 degrees gives 0.71, so a circle of
    // radius 100 becomes an ellipse about 71 high from its centre. The lower limit of 0.1 keeps a
    // pie seen edge-on visible.
    const double flatten =
        flattened ? std::clamp(std::sin(std::abs(m_angle) * kPi / 180.0), 0.1, 1.0) : 1.0;
    QTransform view;
    // Qt applies the last call first: points move so that the centre is at 0, are flattened, and
    // move back. The centre stays put; with centre y = 100 and a factor of 0.71, y = 200 becomes
    // 171.
    view.translate(centre.x(), centre.y());
    view.scale(1.0, flatten);
    view.translate(-centre.x(), -centre.y());
    const double depth = m_is3D ? m_depth : 0;

    struct Piece
    {
        int index;
        double start;
        double span;
        QPointF centre; // after the explosion, in the pie's plane
        QColor color;
    };
    QVector<Piece> pieces;
    double cumulative = 0;
    for (int i = 0; i < m_values.size(); ++i) {
        const double v = drawnValue(i);
        // The values 1, 1 and 2 start at 0, 90 and 180 degrees with spans of 90, 90 and 180.
        // Hidden sectors still add to the running total, so their gap stays open and the others
        // keep their angles.
        const double start = m_startAngle + 360.0 * cumulative / sum;
        cumulative += v;
        const double span = 360.0 * v / sum;
        const Sector sector = i < m_sectors.size() ? m_sectors.at(i) : Sector();
        const double explode = std::max(0.0, finiteOr(sector.explode, 0.0));
        if (v <= 0 || explode >= kHiddenExplode)
            continue;
        // An exploded sector moves along its middle angle: 10 pixels at 90 degrees is a shift of
        // (10, 0). The shift happens before the flattening, so in a 3D pie it is shorter
        // vertically.
        const QPointF offset = onCircle(QPointF(), explode, start + span / 2);
        pieces.append(Piece { i, start, span, centre + offset, layerColor(sector.color, i) });
    }

    auto topPath = [&](const Piece &p) {
        return view.map(sectorPath(p.centre, r, inner, p.start, p.span));
    };
    auto topBrush = [&](const Piece &p) -> QBrush {
        // Shadings 0 and 1 are flat; any other gets the gradient from light at the centre to dark
        // at the rim.
        if (m_shading == 0 || m_shading == 1)
            return p.color;
        QRadialGradient gradient(p.centre, r);
        const double from = inner / r;
        gradient.setColorAt(0, p.color.lighter(150));
        gradient.setColorAt(from, p.color.lighter(150));
        // The stops are spread over the ring that is visible, not the whole radius: with a hole of
        // 40 in a radius of 100 they lie at 0.4, 0.61 and 1.
        gradient.setColorAt(std::min(1.0, from + (1 - from) * 0.35), p.color.lighter(125));
        gradient.setColorAt(1, p.color.darker(110));
        QBrush brush(gradient);
        // The gradient is flattened like the shape; without this its circles would not follow the
        // ellipse.
        brush.setTransform(view);
        return brush;
    };
    const QColor sectorEdge = toQColor(m_edgeColor);
    const double edgeWidth = m_edgeWidth > 0 ? m_edgeWidth : 1;
    auto drawTop = [&](const Piece &p) {
        const QPainterPath path = topPath(p);
        painter->setBrush(topBrush(p));
        // An edge in the sector's own colour closes the hairline seams between sectors.
        const Sector sector = p.index < m_sectors.size() ? m_sectors.at(p.index) : Sector();
        const QColor edge = sector.edgeColor != NoColor ? toQColor(sector.edgeColor)
            : m_edgeColor != NoColor                    ? sectorEdge
                                                        : p.color;
        if (visible(edge))
            painter->setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        else
            painter->setPen(Qt::NoPen);
        painter->drawPath(path);
    };

    if (m_is3D && m_shadow) {
        // A darker copy of the pie lies under it, offset by the depth.
        painter->setPen(Qt::NoPen);
        // All shadows go down before the first top face, or the shadow of one sector would darken
        // its neighbour's top.
        for (const Piece &p : pieces) {
            painter->setBrush(p.color.darker(170));
            painter->drawPath(topPath(p).translated(depth, depth));
        }
        for (const Piece &p : pieces)
            drawTop(p);
    } else if (m_is3D && depth > 0) {
        // The sectors farthest from the front (6 o'clock) first, each a darker block under
        // its top face.
        auto frontDistance = [](const Piece &p) {
            // fmod keeps the sign, so 360 is added and the remainder taken again to land in 0 to
            // 360: -30 becomes 330, which is 150 degrees from the front.
            const double mid = std::fmod(std::fmod(p.start + p.span / 2, 360.0) + 360.0, 360.0);
            return std::abs(mid - 180.0);
        };
        QVector<Piece> ordered = pieces;
        // Painting from back to front lets nearer blocks cover farther ones; sectors at equal
        // distance keep their data order.
        std::stable_sort(ordered.begin(), ordered.end(), [&](const Piece &a, const Piece &b) {
            return frontDistance(a) > frontDistance(b);
        });
        const QTransform down = QTransform::fromTranslate(0, depth);
        for (const Piece &p : ordered) {
            const QColor side = p.color.darker(150);
            painter->setPen(QPen(side, 1));
            painter->setBrush(side);
            const QPainterPath top = topPath(p);
            painter->drawPath(top.translated(0, depth));
            auto band = [&](double radius) {
                const QPolygonF arc = view.map(arcPoints(p.centre, radius, p.start, p.span));
                // The wall runs along the upper arc and back along the same arc moved down by the
                // depth, which closes the polygon without crossing itself.
                QPolygonF polygon = arc;
                for (int j = arc.size() - 1; j >= 0; --j)
                    polygon << down.map(arc.at(j));
                painter->drawPolygon(polygon);
            };
            band(r);
            if (inner > 0)
                band(inner);
            // The two cut faces show where a sector is pulled out or its neighbour is hidden.
            // Without a hole, inner is 0 and they reach the centre.
            for (double a : { p.start, p.start + p.span }) {
                const QPointF from = view.map(onCircle(p.centre, inner, a));
                const QPointF to = view.map(onCircle(p.centre, r, a));
                painter->drawPolygon(QPolygonF({ from, to, down.map(to), down.map(from) }));
            }
            // The top face comes last, so it covers those parts of the walls that lie behind it.
            drawTop(p);
        }
    } else {
        for (const Piece &p : pieces)
            drawTop(p);
    }

    if (m_labelFormat.isEmpty())
        return;
    const QFont font = chartFont(m_labelStyle.font, defaultFont(), m_labelStyle.size);
    const QColor textColor = toQColor(m_labelStyle.color);
    const QColor joinColor = toQColor(m_labelJoinColor);
    const bool inside = m_hasLabelPos && m_labelPos < 0 && !m_hasLayout;
    const bool side = m_hasLayout && m_layout == 0;
    // A distance from the layout comes first, then one from setLabelPos, then the default;
    // negative ones are passed over.
    double distance = kLabelDistance;
    if (m_hasLayout && m_layoutDistance >= 0)
        distance = m_layoutDistance;
    else if (m_hasLabelPos && m_labelPos >= 0)
        distance = m_labelPos;

    struct Label
    {
        QString text;
        QRectF rect;
        QPointF rim; // where a join line starts
        bool right;
        QColor color;
    };
    QVector<Label> labels;
    for (const Piece &p : pieces) {
        const QString text = labelText(p.index);
        if (text.isEmpty())
            continue;
        const QRectF size = textRect(font, text);
        const double mid = p.start + p.span / 2;
        const QPointF dir = onCircle(QPointF(), 1, mid);
        // On the front half of a 3D pie, outer labels sit below the side band.
        const double drop = m_shadow || dir.y() <= 0 ? 0 : depth * dir.y();
        if (inside) {
            const QPointF at = view.map(onCircle(p.centre, std::max(0.0, r + m_labelPos), mid));
            QRectF rect(QPointF(), size.size());
            rect.moveCenter(at);
            // On the sector, the label takes black or white by the sector's lightness where
            // it lies (the gradient shadings are lighter towards the centre), keeping the
            // style's opacity.
            QColor fill = p.color;
            if (m_shading != 0 && m_shading != 1) {
                const double share = std::clamp((r + m_labelPos) / r, 0.0, 1.0);
                fill = share < 0.35 ? p.color.lighter(150) : p.color.lighter(125);
            }
            QColor color = readableOn(fill);
            color.setAlpha(textColor.alpha());
            labels.append(Label { text, rect, at, dir.x() >= 0, color });
            continue;
        }
        const QPointF rim = view.map(onCircle(p.centre, r, mid)) + QPointF(0, drop);
        const QPointF at = view.map(onCircle(p.centre, r + distance, mid)) + QPointF(0, drop);
        QRectF rect(QPointF(), size.size());
        // The label's inner side faces the pie.
        rect.moveCenter(at + QPointF(dir.x() * size.width() / 2, dir.y() * size.height() / 2));
        labels.append(Label { text, rect, rim, dir.x() >= 0, textColor });
    }

    if (side) {
        // Two columns beside the pie; labels keep their order from top to bottom and are moved
        // apart where they would overlap, staying inside the chart where they can.
        const double columnGap = r + distance;
        for (bool right : { false, true }) {
            // Points into labels, which must not grow from here on; moving a rectangle through the
            // column moves the label that is drawn.
            QVector<Label *> column;
            for (Label &label : labels) {
                if (label.right == right)
                    column.append(&label);
            }
            std::stable_sort(column.begin(), column.end(), [](const Label *a, const Label *b) {
                return a->rect.center().y() < b->rect.center().y();
            });
            for (Label *label : column) {
                if (right)
                    label->rect.moveLeft(centre.x() + columnGap);
                else
                    label->rect.moveRight(centre.x() - columnGap);
            }
            // The first pass goes down and pushes a label below its predecessor, with a pixel
            // between them; this can run past the bottom of the chart.
            for (int i = 1; i < column.size(); ++i) {
                const double minTop = column.at(i - 1)->rect.bottom() + 1;
                if (column.at(i)->rect.top() < minTop)
                    column.at(i)->rect.moveTop(minTop);
            }
            // The second pass goes up from the chart's bottom edge. In a chart 200 high, two
            // labels 12 high at 185 and 190 leave the first pass at 185 and 198; this one lifts
            // the lower to 188 and the upper to 175. With too many labels the column runs out at
            // the top.
            for (int i = column.size() - 1; i >= 0; --i) {
                const double maxBottom =
                    i + 1 < column.size() ? column.at(i + 1)->rect.top() - 1 : height();
                if (column.at(i)->rect.bottom() > maxBottom)
                    column.at(i)->rect.moveBottom(maxBottom);
            }
        }
    }

    for (const Label &label : labels) {
        // Labels in columns can end up far from their sectors, so they get a line even without a
        // line colour and then use the text colour. Labels around the rim have one just when its
        // colour is visible, and labels on the sectors have none.
        if (!inside && (side || visible(joinColor))) {
            const QColor lineColor = visible(joinColor) ? joinColor : textColor;
            if (visible(lineColor)) {
                const QPointF end(label.right ? label.rect.left() : label.rect.right(),
                                  label.rect.center().y());
                painter->setPen(QPen(lineColor, 1));
                painter->drawLine(label.rim, end);
            }
        }
        drawText(painter, label.rect, Qt::AlignCenter, label.text, font, label.color);
    }
}

// ---------------------------------------------------------------------------------------------
// MultiChart

MultiChart::MultiChart(int width, int height, Color background, Color edge, int raised)
    : BaseChart(Multi, width, height, background, edge, raised)
{ }

MultiChart::~MultiChart() = default;

void MultiChart::addChart(int x, int y, std::unique_ptr<BaseChart> chart)
{
    // A null chart is ignored, so the lists of positions and charts stay the same length and one
    // index serves both. The MultiChart owns what it is given.
    if (!chart)
        return;
    m_positions.append(QPoint(x, y));
    m_charts.push_back(std::move(chart));
}

QPoint MultiChart::chartPos(int i) const
{
    // An index out of range gives the origin, which cannot be told from a chart placed there;
    // chart answers null in that case.
    return i >= 0 && i < m_positions.size() ? m_positions.at(i) : QPoint();
}

const BaseChart *MultiChart::chart(int i) const
{
    return i >= 0 && i < int(m_charts.size()) ? m_charts.at(size_t(i)).get() : nullptr;
}

void MultiChart::paintContent(QPainter *painter) const
{
    // Each chart paints itself with its position as origin and its own clip, in the order of
    // adding, so where two overlap the later one is on top.
    for (size_t i = 0; i < m_charts.size(); ++i)
        m_charts.at(i)->paint(painter, m_positions.at(int(i)));
}

} // namespace ZChart
