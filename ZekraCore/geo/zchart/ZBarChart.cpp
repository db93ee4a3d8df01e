#include "geo/zchart/ZBarChart.h"

#include "geo/zchart/ZChartView.h"

ZBarChart::ZBarChart(QObject *parent) : ZChartDirectorStyle(parent) { }

ZBarChart::~ZBarChart() = default;

std::unique_ptr<ZChart::BaseChart> ZBarChart::buildChart(int width, int height)
{
    std::unique_ptr<ZChart::XYChart> chart = buildXYChartFrame(this, width, height);
    if (!chart)
        return nullptr;
    // The title's colour is fully transparent: the axis keeps the room of a title it never shows.
    chart->yAxis()->setTitle(QStringLiteral("Throughput (MBytes Per Hour)"), QString(), 8.0,
                             0xFFFF0002u);
    ZChart::Layer *layer = chart->addBarLayer(3, 3);
    addSeriesDataSets(this, layer);
    return chart;
}

std::unique_ptr<ZChart::XYChart> buildXYChartFrame(const ZChartStyle *style, int width, int height)
{
    const ZChartView *view = style ? style->view() : nullptr;
    if (!view || view->seriesNames().isEmpty() || view->categoryNames().isEmpty())
        return nullptr;
    const double margin = style->chartMargin();
    const int chartWidth = int(width - 2 * margin);
    const int chartHeight = int(height - 2 * margin);
    if (chartWidth < 1 || chartHeight < 1)
        return nullptr;
    auto chart = std::make_unique<ZChart::XYChart>(chartWidth, chartHeight, 0xFFFF0000u,
                                                   ZChart::Transparent, 0);
    // The plot area with its axis labels and titles moves out of the legend's way: beside a
    // legend of keys one under the other, below a legend of keys side by side. The legend
    // lists the data sets, one per series.
    const auto *directorStyle = qobject_cast<const ZChartDirectorStyle *>(style);
    const QRect free = directorStyle
        ? directorStyle->legendFreeArea(chartWidth, chartHeight, view->seriesNames())
        : QRect(0, 0, chartWidth, chartHeight);
    const int plotWidth = qMax(0, int(width - 100 - 2 * margin) - (chartWidth - free.width()));
    const int plotHeight = qMax(0, int(height - 50 - 2 * margin) - (chartHeight - free.height()));
    chart->setPlotArea(free.x() + 50, free.y() + 25, plotWidth, plotHeight, 0xFFFFC0u, 0xFFFFE0u,
                       ZChart::NoColor, 0xC0C0C0u, ZChart::Transparent);
    chart->yAxis()->setMargin(20, 0);
    chart->xAxis()->setLabels(view->categoryNames());
    return chart;
}

void addSeriesDataSets(const ZChartStyle *style, ZChart::Layer *layer)
{
    const ZChartView *view = style->view();
    const QStringList series = view->seriesNames();
    for (int i = 0; i < series.size(); ++i)
        layer->addDataSet(view->seriesValues(i), style->chartColor(i), series.at(i));
}
