/*
 * Builds the chart in two steps, a frame and then one spline layer that starts without data and
 * takes the data sets; without a frame there is no chart.
 */
#include "geo/zchart/ZSplineChart.h"

#include "geo/zchart/ZBarChart.h"

ZSplineChart::ZSplineChart(QObject *parent) : ZChartDirectorStyle(parent) { }

ZSplineChart::~ZSplineChart() = default;

std::unique_ptr<ZChart::BaseChart> ZSplineChart::buildChart(int width, int height)
{
    std::unique_ptr<ZChart::XYChart> chart = buildXYChartFrame(this, width, height);
    if (!chart)
        return nullptr;
    ZChart::Layer *layer = chart->addSplineLayer({}, ZChart::NoColor, QString());
    addSeriesDataSets(this, layer);
    return chart;
}
