/*
 * Turns the attached view's data and the pie settings into a chart of pies. A setter that gets a
 * new value stores it and goes through changed(), which signals and then asks for a view update.
 * buildChart() takes names and values from the view, lays out a grid in the area the legend leaves
 * free, then builds, labels, fills and places one pie per series. fillLegend() picks colours by
 * the same index as the sectors, so key i has the palette colour of sector i.
 */
#include "geo/zchart/ZPieChart.h"

#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZPieLayout.h"

#include <cmath>

namespace {

// NaN counts as equal to NaN here, unlike with ==; otherwise setting NaN twice would signal and
// update the view a second time.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

ZPieChart::ZPieChart(QObject *parent) : ZChartDirectorStyle(parent) { }

ZPieChart::~ZPieChart() = default;

void ZPieChart::changed()
{
    emit settingChanged();
    updateView();
}

void ZPieChart::setRadius(double radius)
{
    if (sameValue(m_radius, radius))
        return;
    m_radius = radius;
    changed();
}

void ZPieChart::setStartAngle(double angle)
{
    if (sameValue(m_startAngle, angle))
        return;
    m_startAngle = angle;
    changed();
}

void ZPieChart::setDonutWidth(double width)
{
    if (sameValue(m_donutWidth, width))
        return;
    m_donutWidth = width;
    changed();
}

void ZPieChart::setDepth(double depth)
{
    if (sameValue(m_depth, depth))
        return;
    m_depth = depth;
    changed();
}

void ZPieChart::setAngle(double angle)
{
    if (sameValue(m_angle, angle))
        return;
    m_angle = angle;
    changed();
}

void ZPieChart::setPieStyle(PieStyle style)
{
    if (m_pieStyle == style)
        return;
    m_pieStyle = style;
    changed();
}

void ZPieChart::setSectorStyle(SectorStyle style)
{
    if (m_sectorStyle == style)
        return;
    m_sectorStyle = style;
    changed();
}

void ZPieChart::setLabelStyle(LabelStyle style)
{
    if (m_labelStyle == style)
        return;
    m_labelStyle = style;
    changed();
}

std::unique_ptr<ZChart::BaseChart> ZPieChart::buildChart(int width, int height)
{
    const ZChartView *chartView = view();
    if (!chartView)
        return nullptr;
    const QStringList series = chartView->seriesNames();
    const QStringList categories = chartView->categoryNames();
    const int n = series.size();
    if (n < 1 || categories.isEmpty())
        return nullptr;
    // The pies (with their titles on top) share what the legend leaves free: the grid lies
    // below a legend of keys side by side and beside one of keys one under the other.
    const QRect area = legendFreeArea(width, height, chartView->colNames());
    // Three pies in 600 by 400 get an area of 80000 each, a side of about 282.8 and hence 3
    // columns of 200-pixel cells; 2 columns would need 2 rows and give 200 as well, so 3 stay.
    const ZPieLayout::Grid grid = ZPieLayout::pieGrid(n, area.width(), area.height());
    if (!grid.isValid())
        return nullptr;

    const double margin = chartMargin();
    const int pieSize = int(grid.cell - 2 * margin);
    if (pieSize < 1)
        return nullptr;
    // The margin comes off after scaling: a cell of 200, a radius of 0.4 and a margin of 10 give
    // 0.4 * 200 * 0.5 - 10 = 30 pixels.
    const double r = m_radius * grid.cell * 0.5 - margin;
    const int centre = int(grid.cell * 0.5);
    const double fontScale = fontScaleFactor();
    const ZChart::Color textColor = chartTextColor();
    const QString normalFont = QStringLiteral("SIMSUN.TTC");
    const QString boldFont = QStringLiteral("simhei.ttf");

    auto multi =
        std::make_unique<ZChart::MultiChart>(width, height, 0xFFFF0000u, ZChart::Transparent, 0);
    for (int i = 0; i < n; ++i) {
        auto pie = std::make_unique<ZChart::PieChart>(pieSize, pieSize, 0xFFFF0000u,
                                                      ZChart::Transparent, 0);
        // The setting is the filled part, while the call takes the hole: 0.4 with r = 100 gives an
        // outer radius of 100 and an inner one of 60.
        if (m_donutWidth != 1.0)
            pie->setDonutSize(centre, centre, int(r), int((1.0 - m_donutWidth) * r));
        else
            pie->setPieSize(centre, centre, int(r));

        // Stays empty for a label style outside the enumeration, which then skips the label
        // settings below.
        QString format;
        ZChart::Color labelColor = textColor;
        switch (m_labelStyle) {
        case InnerPercent:
            // Inside the ring, in the text colour's opposite so it reads on the sectors.
            labelColor = textColor ^ 0x00FFFFFFu;
            // Half the filled width in from the rim: r = 100 gives -50 for a full pie and -20 for
            // a ring of 0.4.
            pie->setLabelPos(-int(m_donutWidth * r * 0.5), ZChart::NoColor);
            format = QStringLiteral("{percent}%");
            break;
        case CirclePercent:
        case SidePercent:
            format = QStringLiteral("{percent}%");
            break;
        case CircleNamePercent:
        case SideNamePercent:
            format = QStringLiteral("{label}:{percent}%");
            break;
        case CircleNameValuePercent:
        case SideNameValuePercent:
            format = QStringLiteral("{label}:{percent}%\n{value}");
            break;
        }
        if (!format.isEmpty()) {
            if (m_labelStyle != InnerPercent) {
                const bool circle = m_labelStyle == CirclePercent ||
                    m_labelStyle == CircleNamePercent || m_labelStyle == CircleNameValuePercent;
                pie->setLabelLayout(circle ? 1 : 0, -1, -1, -1);
            }
            pie->setLabelFormat(format);
            pie->setLabelStyle(QString(), 8.0 * fontScale, labelColor);
        }

        pie->addTitle(series.at(i), QString(), 12.0 * fontScale, textColor, ZChart::Transparent,
                      ZChart::Transparent);
        pie->setStartAngle(m_startAngle);
        // Any value but Pie2D, even one outside the enumeration, draws in 3D.
        if (m_pieStyle != Pie2D)
            pie->set3D(int(m_depth), m_angle, m_pieStyle == PieShadow3D);
        pie->setSectorStyle(int(m_sectorStyle), ZChart::NoColor, -1);

        // A remainder may be appended here, so there can be one sector more than the series has
        // values; the loop below runs over sectors.values to reach it.
        const ZPieLayout::Sectors sectors =
            ZPieLayout::pieSectors(chartView->seriesValues(i), categories, dataControlMode(),
                                   dataControlFactor(), chartView->swapRowCol(), explodeDistance());
        QStringList labels = sectors.labels;
        pie->setData(sectors.values, labels);
        for (int j = 0; j < sectors.values.size(); ++j) {
            ZChart::Sector *sector = pie->sector(j);
            // With 3 categories, 3 values and a remainder at j = 3, the remainder gets no palette
            // colour, only its HiddenExplode distance.
            if (j < categories.size())
                sector->color = chartColor(j);
            sector->explode = sectors.explode.at(j);
        }

        pie->setDefaultFonts(normalFont, boldFont, boldFont, boldFont);
        // Grid positions count from the corner of the free area, so that corner is added to get
        // chart coordinates.
        const QPoint pos = ZPieLayout::piePosition(grid, n, i, margin) + area.topLeft();
        multi->addChart(pos.x(), pos.y(), std::move(pie));
    }
    return multi;
}

void ZPieChart::fillLegend(ZChart::Legend *legend)
{
    const ZChartView *chartView = view();
    if (!chartView || !legend)
        return;
    const QStringList &cols = chartView->colNames();
    for (int i = 0; i < cols.size(); ++i)
        legend->addKey(cols.at(i), chartColor(i), 0);
}
