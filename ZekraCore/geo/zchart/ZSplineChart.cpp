#include "geo/zchart/ZSplineChart.h"

#include "geo/zchart/ZBarChart.h"
#include "geo/zchart/ZChartView.h"

ZSplineChart::ZSplineChart(QObject *parent) : ZChartDirectorStyle(parent) { }

ZSplineChart::~ZSplineChart() = default;

std::unique_ptr<ZChart::BaseChart> ZSplineChart::buildChart(int width, int height)
{
    std::unique_ptr<ZChart::XYChart> chart = buildXYChartFrame(this, width, height);
    if (!chart)
        return nullptr;
    ZChart::Layer *layer = chart->addSplineLayer({}, ZChart::NoColor, QString());
    const ZChartView *chartView = view();
    const QStringList series = chartView->seriesNames();
    for (int i = 0; i < series.size(); ++i)
        layer->addDataSet(chartView->seriesValues(i), chartColor(i), series.at(i));
    return chart;
}
