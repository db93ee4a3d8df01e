/*
 * Chart styles read their colours, margins, counts and modes from the view they are attached to,
 * and use fixed values while there is none. For a chart built by a subclass, draw() takes the size
 * from the view, lets buildChart() make the chart, adds the legend and paints it directly.
 * renderChart() goes the same way for the size of a pixmap, but through an image. The legend is
 * added after buildChart() returns, so a builder leaves it out and can ask legendFreeArea()
 * beforehand which part of the chart stays clear of it.
 */
#include "geo/zchart/ZChartStyle.h"

#include "geo/zchart/ZChartView.h"

#include <QPainter>
#include <QPixmap>

ZChartStyle::ZChartStyle(QObject *parent) : QObject(parent) { }

// Out of line: the view's class is complete only here.
ZChartView *ZChartStyle::view() const
{
    return m_view;
}

void ZChartStyle::setView(ZChartView *view)
{
    m_view = view;
}

// setStyle() calls back into setView(nullptr) on this object, which works because m_view still
// exists while this destructor body runs. Passing false for deleteOld keeps the view from deleting
// the style a second time.
ZChartStyle::~ZChartStyle()
{
    // A style deleted while a view shows it leaves the view without a style.
    if (m_view && m_view->style() == this)
        m_view->setStyle(nullptr, false);
}

const QVector<QColor> &ZChartStyle::fallbackColors()
{
    // The list is built on the first call and shared afterwards, so the returned reference stays
    // valid for later callers.
    static const QVector<QColor> colors = [] {
        const char *const names[] = { "red",     "darkRed",     "green",     "darkGreen",
                                      "blue",    "darkBlue",    "cyan",      "darkCyan",
                                      "magenta", "darkMagenta", "yellow",    "darkYellow",
                                      "gray",    "darkGray",    "lightGray", "white" };
        QVector<QColor> list;
        for (const char *name : names) {
            QColor color { QLatin1String(name) };
            // "darkYellow" is no SVG colour name; it takes the dark yellow of Qt's own colours.
            if (!color.isValid())
                color = QColor(Qt::darkYellow);
            list.append(color);
        }
        return list;
    }();
    return colors;
}

QColor ZChartStyle::paletteColor(int index) const
{
    if (!m_view || index < 0)
        return QColor(0, 0, 0, 0);
    const QVector<QColor> &palette = m_view->palette();
    if (index < palette.size())
        return palette.at(index);
    const QVector<QColor> &fallback = fallbackColors();
    // The index is not reduced by the palette's size: with a palette of 3 colours, index 3 gives
    // fallback entry 3 (darkGreen), and index 18 gives 18 % 16 = 2 (green).
    return fallback.at(index % fallback.size());
}

ZChart::Color ZChartStyle::chartColor(int index) const
{
    if (!m_view)
        return ZChart::Transparent;
    return ZChart::fromQColor(paletteColor(index));
}

ZChart::Color ZChartStyle::chartTextColor() const
{
    if (!m_view)
        return ZChart::Transparent;
    return ZChart::fromQColor(m_view->textColor());
}

double ZChartStyle::chartMargin() const
{
    // The value without a view equals the margin a new view starts with.
    return m_view ? m_view->chartMargin() : 5.0;
}

double ZChartStyle::fontScaleFactor() const
{
    return m_view ? m_view->fontScaleFactor() : 1.0;
}

int ZChartStyle::dataControlMode() const
{
    // Without a view this is 0, the value of DataValue, whereas a new view starts with DataCount.
    return m_view ? int(m_view->dataControlMode()) : 0;
}

double ZChartStyle::dataControlFactor() const
{
    return m_view ? m_view->dataControlFactor() : 1.0;
}

double ZChartStyle::explodeDistance() const
{
    return m_view ? m_view->explodeDistance() : 0.0;
}

int ZChartStyle::seriesCount() const
{
    // Series and categories come from the view's swapped names, so swapRowCol exchanges the two
    // counts.
    return m_view ? m_view->seriesNames().size() : 0;
}

int ZChartStyle::categoryCount() const
{
    return m_view ? m_view->categoryNames().size() : 0;
}

void ZChartStyle::draw(QPainter *) { }

void ZChartStyle::hoverMoveEvent(QHoverEvent *) { }

void ZChartStyle::updateView()
{
    if (m_view)
        m_view->update();
}

ZChartDirectorStyle::ZChartDirectorStyle(QObject *parent) : ZChartStyle(parent) { }

ZChartDirectorStyle::~ZChartDirectorStyle() = default;

void ZChartDirectorStyle::draw(QPainter *painter)
{
    ZChartView *chartView = view();
    if (!chartView || !painter)
        return;
    // The size is cut to whole pixels, so a view 0.9 wide counts as 0 and nothing is built or
    // painted.
    const int width = int(chartView->width());
    const int height = int(chartView->height());
    if (width < 1 || height < 1)
        return;
    // Painted straight into the painter: paths and text, sharp at any scale and kept as
    // vectors and text in a PDF or an SVG. (No pixmap: painting may run on the scene graph's
    // render thread, where pixmaps are not safe.)
    const std::unique_ptr<ZChart::BaseChart> chart = buildChart(width, height);
    if (!chart)
        return;
    addViewLegend(this, chart.get());
    chart->paint(painter, QPoint(0, 0));
}

std::unique_ptr<ZChart::BaseChart> ZChartDirectorStyle::buildChart(int, int)
{
    // With no chart, draw() paints nothing and renderChart() yields a transparent picture; a
    // subclass overrides this to show something.
    return nullptr;
}

void ZChartDirectorStyle::renderChart(QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull())
        return;
    // The pixmap sets the size here, not the view, so a chart can be rendered at a size other than
    // the one on screen.
    const int width = pixmap->width();
    const int height = pixmap->height();
    const std::unique_ptr<ZChart::BaseChart> chart = buildChart(width, height);
    *pixmap = QPixmap::fromImage(renderChartImage(this, chart.get(), width, height));
}

void ZChartDirectorStyle::fillLegend(ZChart::Legend *) { }

namespace {

const QString &chartNormalFont()
{
    static const QString font = QStringLiteral("SIMSUN.TTC");
    return font;
}

const QString &chartBoldFont()
{
    static const QString font = QStringLiteral("simhei.ttf");
    return font;
}

} // namespace

QRect ZChartDirectorStyle::legendFreeArea(int width, int height, const QStringList &keyTexts) const
{
    // Negative sizes become 0, giving an empty area instead of an inverted rectangle.
    const QRect whole(0, 0, qMax(0, width), qMax(0, height));
    const ZChartView *chartView = view();
    if (!chartView || chartView->legendStyle() == ZChartView::NoLegend)
        return whole;
    // The legend as renderChartImage() adds it: at the view's legend position, in the default
    // font at 12 points times the font scale.
    ZChart::Legend legend;
    legend.pos = chartView->legendPosition();
    legend.vertical = chartView->legendStyle() == ZChartView::DefaultVLegend;
    // Font, size, position and direction must match those in addViewLegend(); otherwise the area
    // kept free would differ from the legend really drawn.
    legend.text.size = 12.0 * chartView->fontScaleFactor();
    QVector<ZChart::LegendKey> keys;
    for (const QString &text : keyTexts) {
        if (!text.isEmpty())
            keys.append(ZChart::LegendKey { text, 0, 0 });
    }
    return ZChart::clearOfLegend(whole, ZChart::legendBox(legend, keys, chartNormalFont()),
                                 legend.vertical, LegendGap);
}

void addViewLegend(ZChartDirectorStyle *style, ZChart::BaseChart *chart)
{
    ZChartView *view = style ? style->view() : nullptr;
    if (view && view->legendStyle() != ZChartView::NoLegend) {
        // The fonts are set before the legend is added, and only when there is a legend; a chart
        // without one keeps the fonts its builder chose.
        chart->setDefaultFonts(chartNormalFont(), chartBoldFont(), chartBoldFont(),
                               chartBoldFont());
        const QPoint pos = view->legendPosition();
        ZChart::Legend *legend =
            chart->addLegend(pos.x(), pos.y(), view->legendStyle() == ZChartView::DefaultVLegend,
                             QString(), 12.0 * view->fontScaleFactor());
        // The legend starts without keys; the style appends its own here, and the base
        // implementation appends none.
        style->fillLegend(legend);
    }
}

QImage renderChartImage(ZChartDirectorStyle *style, ZChart::BaseChart *chart, int width, int height)
{
    if (!chart) {
        // The size is clamped because a negative one makes no valid image; a zero size gives a
        // null image.
        QImage empty(qMax(width, 0), qMax(height, 0), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    // This changes the chart passed in, and a second call on the same chart would call addLegend()
    // again.
    addViewLegend(style, chart);
    return chart->makeImage();
}
